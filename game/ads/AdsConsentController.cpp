/*
 * Takes the player from an unknown consent state to initialised ads by two routes. The answer to
 * GatherConsent's update either starts the ads directly or puts up the form. After a form that
 * opened without error, onUpdate polls the status and runs Consent_Done. Both routes end at the
 * same gate: an ad manager exists, the network is reachable and CanRequestAds agrees. The status
 * is read from the facility at each check and not stored here, so an answer may change between two
 * calls.
 */
#include "game/ads/AdsConsentController.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "game/ads/AdManagement.h"
#include "game/ads/GameLoad.h"
#include "game/ads/OwnedCallback.h"

namespace game {

namespace svc = engine::services;

svc::ConsentFacility* AdsConsentController::facility() const { return world().service<svc::ConsentFacility>(); }

// A missing facility reads as Undetermined, which neither allows ads nor asks for the form.
svc::ConsentStatus AdsConsentController::status() const {
    auto* consent = facility();
    return consent ? consent->consentStatus() : svc::ConsentStatus::Undetermined;
}

bool AdsConsentController::CanRequestAds() const {
    const svc::ConsentStatus s = status();
    return s == svc::ConsentStatus::Obtained || s == svc::ConsentStatus::NotRequired;
}

// Completion gets a message when the facility is missing or the update fails, and nullopt only
// after InitializeAds has been called. On the form route, or when the gate stays closed, it is not
// called, so a caller must not block on it.
void AdsConsentController::GatherConsent(Completion onComplete) {
    auto* consent = facility();
    if (!consent) {
        if (onComplete) onComplete(std::string("no consent facility"));
        return;
    }
    svc::ConsentRequestParameters request;
    request.tagForUnderAgeOfConsent = false;
    request.debugGeography = svc::DebugGeography::Disabled;
    consent->update(request, ownedBy<const std::optional<svc::FormError>&>(
                                 this, [this, onComplete](const std::optional<svc::FormError>& error) {
                                     // Runs ahead of the error check, so the privacy flag is
                                     // refreshed after a failed update too.
                                     UpdatePrivacyButton();
                                     if (error) {
                                         if (onComplete) onComplete(error->message);
                                         return;
                                     }
                                     // Only Required leads to the form. Undetermined, for example,
                                     // falls through to the splash, then fails CanRequestAds, so
                                     // no ads start.
                                     if (status() == svc::ConsentStatus::Required) {
                                         if (GameLoad* boot = GameLoad::Instance.get()) boot->ShowConsentLoading();
                                         // Without an error nothing more happens here: the
                                         // per-frame check finishes the step once consent is obtained.
                                         facility()->loadAndShowConsentFormIfRequired(
                                             ownedBy<const std::optional<svc::FormError>&>(
                                                 this, [this](const std::optional<svc::FormError>& formError) {
                                                     // A failed form may leave the status at Required,
                                                     // which the per-frame check ignores. LoadGame then
                                                     // brings the splash back, while the gate still keeps
                                                     // ads off.
                                                     if (formError) LoadGame();
                                                 }));
                                         return;
                                     }
                                     if (GameLoad* boot = GameLoad::Instance.get()) boot->ShowSplashLoading();
                                     AdManagement* ads = AdManagement::instance.get();
                                     if (ads && ads->IsInternetConnection() && CanRequestAds()) {
                                         ads->InitializeAds();
                                         if (onComplete) onComplete(std::nullopt);
                                     }
                                 }));
}

void AdsConsentController::onUpdate() {
    // A second ad manager's controller, on its way out with its object, takes no part.
    if (object().isDestroyed()) return;
    // Check is tested first, so the facility is no longer polled once the step is done. Consent
    // already Obtained on the first update finishes here without waiting for GatherConsent.
    if (!Check && status() == svc::ConsentStatus::Obtained) Consent_Done();
}

void AdsConsentController::finishStep() {
    // The screens belong to the boot scene; once it has been left there is nothing to switch.
    if (GameLoad* boot = GameLoad::Instance.get()) {
        boot->ShowSplashLoading();
        boot->HideConsentLoading();
    }
    AdManagement* ads = AdManagement::instance.get();
    if (ads && ads->IsInternetConnection() && CanRequestAds()) ads->InitializeAds();
}

void AdsConsentController::Consent_Done() {
    Check = true;
    finishStep();
    engine::Log::debug("Consent Done");
}

// Leaves Check false, so consent obtained after a failed form still reaches Consent_Done.
void AdsConsentController::LoadGame() { finishStep(); }

void AdsConsentController::UpdatePrivacyButton() {
    auto* consent = facility();
    // Without a facility the flag becomes false, because the null test short-circuits the query.
    UserConsent_Complete = consent && consent->privacyOptionsRequirementStatus() ==
                                          svc::PrivacyOptionsRequirementStatus::Required;
    engine::Log::debug(std::string("UserConsent_Complete") + (UserConsent_Complete ? "True" : "False"));
}

void AdsConsentController::OpenPrivacyOptions() { ShowPrivacyOptionsForm(nullptr); }

void AdsConsentController::ShowPrivacyOptionsForm(Completion) {
    engine::Log::debug("Showing privacy options form.");
    auto* consent = facility();
    if (!consent) return;
    consent->showPrivacyOptionsForm(
        ownedBy<const std::optional<svc::FormError>&>(this, [this](const std::optional<svc::FormError>& error) {
            if (error) engine::Log::error("Error: " + error->message);
            // Refreshed on success and on error alike, since the form may have changed what the
            // facility reports.
            UpdatePrivacyButton();
        }));
}

}  // namespace game

using game::AdsConsentController;
VELMORRA_REGISTER(AdsConsentController) {
    // The registered names are plain strings, so renaming a C++ method does not rename its entry
    // here.
    type.method("OpenPrivacyOptions", &AdsConsentController::OpenPrivacyOptions);
    type.method("Consent_Done", &AdsConsentController::Consent_Done);
    type.method("LoadGame", &AdsConsentController::LoadGame);
    type.method("UpdatePrivacyButton", &AdsConsentController::UpdatePrivacyButton);
}
