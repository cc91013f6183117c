/*
 * Plays a consent provider from configuration: an update settles the user's status after a set
 * delay, a form becomes a pending record that the player or a headless timer answers, and the
 * outcome is saved as JSON and read back by the constructor. Control runs from update, which sets
 * the status, the privacy requirement and the updated flag, through the two show methods, which
 * share openForm, to answerPendingForm. The consent form needs a successful update in this run;
 * the privacy options form goes by the privacy requirement, which may come from the stored file.
 * Game callbacks run from posted or timed work, not inside the call that asked.
 */
#include "engine/services/LocalConsentFacility.h"

#include <fstream>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine::services {

namespace {
constexpr const char* kService = "consent";

const char* geographyName(DebugGeography g) {
    switch (g) {
        case DebugGeography::Disabled: return "disabled";
        case DebugGeography::ConsentRegion: return "consent-region";
        case DebugGeography::OtherRegion: return "other-region";
    }
    return "?";
}
}  // namespace

// These strings are also the stored format: persist writes them and loadStored compares against
// them. Renaming one makes files already holding the old text count as unknown, so the status
// falls back to undetermined.
const char* consentStatusName(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Undetermined: return "undetermined";
        case ConsentStatus::NotRequired: return "not-required";
        case ConsentStatus::Required: return "required";
        case ConsentStatus::Obtained: return "obtained";
    }
    return "?";
}

// Stored as well, but checked less strictly than the consent status: text that matches no name
// leaves the requirement as it was and does not reject the file.
const char* privacyOptionsStatusName(PrivacyOptionsRequirementStatus status) {
    switch (status) {
        case PrivacyOptionsRequirementStatus::Undetermined: return "undetermined";
        case PrivacyOptionsRequirementStatus::NotRequired: return "not-required";
        case PrivacyOptionsRequirementStatus::Required: return "required";
    }
    return "?";
}

const char* consentFormKindName(PendingConsentForm::Kind kind) {
    return kind == PendingConsentForm::Kind::Consent ? "consent" : "privacy-options";
}

// The stored answer is in force as soon as the object exists. With "obtained" in the file,
// canRequestAds() is true before any update, while m_updated stays false until one succeeds in
// this run.
LocalConsentFacility::LocalConsentFacility(LocalServiceContext context, std::shared_ptr<DeviceServices> device,
                                           std::filesystem::path storeFile)
    : m_ctx(std::move(context)), m_device(std::move(device)), m_storeFile(std::move(storeFile)) {
    loadStored();
}

// Without a device service the facility counts as online.
bool LocalConsentFacility::reachable() const {
    return !m_device || m_device->internetReachability() != NetworkReachability::NotReachable;
}

// Whether ads may be requested at all, not which kind: a player who declined still has the status
// Obtained, so this is true while personalisedAdsAllowed() is false.
bool LocalConsentFacility::canRequestAds() const {
    return m_status == ConsentStatus::Obtained || m_status == ConsentStatus::NotRequired;
}

// A Required status read from the file is not enough, since the form can be opened only after an
// update in this run.
bool LocalConsentFacility::isConsentFormAvailable() const { return m_updated && m_status == ConsentStatus::Required; }

// NotRequired covers two kinds of user, those outside the consent region and those under age, so
// m_underAge has to tell them apart. With Obtained the player's own choice decides.
bool LocalConsentFacility::personalisedAdsAllowed() const {
    if (m_status == ConsentStatus::NotRequired) return !m_underAge;
    return m_status == ConsentStatus::Obtained && m_userConsented;
}

// Queues the answer so that the callback does not run inside the game's own call. The work
// captures the world and the journal instead of this, so it needs no life check. Just the pointer
// eventName is kept, so callers must pass text that outlives the queue, such as a literal. Without
// a system nothing is answered.
void LocalConsentFacility::answerLater(FormCallback onComplete, std::optional<FormError> error, const char* eventName) {
    if (!m_ctx.system) return;
    World* world = m_ctx.world;
    auto journal = m_ctx.journal;
    m_ctx.system->post([world, journal, onComplete, error, eventName] {
        journal->event(kService, eventName, error ? error->message : std::string());
        onComplete.run(*world, eventName, error);
    });
}

// Reachability and the configured failure are judged now, at the request, and reported after the
// latency; losing the connection while waiting does not change the outcome. The region is read
// later, when the timer fires.
void LocalConsentFacility::update(const ConsentRequestParameters& request, FormCallback onComplete) {
    m_ctx.journal->request(kService, "update",
                           std::string("underAge=") + (request.tagForUnderAgeOfConsent ? "true" : "false") +
                               " geography=" + geographyName(request.debugGeography));
    onComplete.adoptOwner(*m_ctx.world);
    std::optional<FormError> problem;
    if (!reachable()) problem = FormError{kFormErrorNetwork, "Consent information update failed: the device is offline."};
    else if (m_ctx.config->consent.updateFails)
        problem = FormError{kFormErrorInternal, "Consent information update failed (configured failure)."};
    if (!m_ctx.system) return;
    m_ctx.system->after(m_ctx.config->consent.latency, [this, life = std::weak_ptr<int>(m_life), request, problem,
                                                         onComplete] {
        if (life.expired()) return;
        // A failed update leaves the status, the privacy requirement and m_updated untouched, so
        // an Obtained status from an earlier run still allows ads while offline.
        if (problem) {
            m_ctx.journal->event(kService, "onConsentInfoUpdateFailure", problem->message);
            onComplete.run(*m_ctx.world, "onConsentInfoUpdateFailure", problem);
            return;
        }
        // A debug geography in the request overrides the configured region; Disabled keeps the
        // configured one.
        ConsentRegion region = m_ctx.config->consent.region;
        if (request.debugGeography == DebugGeography::ConsentRegion) region = ConsentRegion::Required;
        if (request.debugGeography == DebugGeography::OtherRegion) region = ConsentRegion::NotRequired;
        m_underAge = request.tagForUnderAgeOfConsent;
        switch (region) {
            // An answer already given survives a repeated update: Obtained stays Obtained, and any
            // other status of an adult becomes Required. A stored "not-required", for example,
            // turns into Required once the region asks for consent.
            case ConsentRegion::Required:
                // Users under the age of consent are not asked; their ads stay non-personalised.
                if (m_underAge) m_status = ConsentStatus::NotRequired;
                else if (m_status != ConsentStatus::Obtained) m_status = ConsentStatus::Required;
                // Stays Required after the player has answered, which is what lets
                // showPrivacyOptionsForm reopen the choice later.
                m_privacy = m_underAge ? PrivacyOptionsRequirementStatus::NotRequired
                                       : PrivacyOptionsRequirementStatus::Required;
                break;
            // Replaces even an Obtained status. m_userConsented keeps its value, but
            // personalisedAdsAllowed() does not consult it while the status is NotRequired.
            case ConsentRegion::NotRequired:
                m_status = ConsentStatus::NotRequired;
                m_privacy = PrivacyOptionsRequirementStatus::NotRequired;
                break;
            case ConsentRegion::Undetermined:
                m_status = ConsentStatus::Undetermined;
                m_privacy = PrivacyOptionsRequirementStatus::Undetermined;
                break;
        }
        // Set and saved before the callback runs, so the game can call
        // loadAndShowConsentFormIfRequired straight from its success handler.
        m_updated = true;
        persist();
        m_ctx.journal->event(kService, "onConsentInfoUpdateSuccess", consentStatusName(m_status));
        onComplete.run(*m_ctx.world, "onConsentInfoUpdateSuccess", std::nullopt);
    });
}

// Ends in the same dismissed event whether a form was shown or not: no error when consent is not
// needed, an error when no update has succeeded in this run. The game can therefore continue its
// start-up from one handler.
void LocalConsentFacility::loadAndShowConsentFormIfRequired(FormCallback onComplete) {
    m_ctx.journal->request(kService, "loadAndShowConsentFormIfRequired");
    onComplete.adoptOwner(*m_ctx.world);
    if (!m_updated)
        return answerLater(onComplete,
                           FormError{kFormErrorNotUpdated, "Request a consent information update before showing a form."},
                           "onConsentFormDismissed");
    if (m_status != ConsentStatus::Required) return answerLater(onComplete, std::nullopt, "onConsentFormDismissed");
    openForm(PendingConsentForm::Kind::Consent, std::move(onComplete));
}

// Goes by the privacy requirement alone, without asking for an update in this run: a stored
// "required" is enough to open the form.
void LocalConsentFacility::showPrivacyOptionsForm(FormCallback onComplete) {
    m_ctx.journal->request(kService, "showPrivacyOptionsForm");
    onComplete.adoptOwner(*m_ctx.world);
    if (m_privacy != PrivacyOptionsRequirementStatus::Required)
        return answerLater(onComplete,
                           FormError{kFormErrorNotRequired, "The privacy options form is not required for this user."},
                           "onPrivacyOptionsFormDismissed");
    openForm(PendingConsentForm::Kind::PrivacyOptions, std::move(onComplete));
}

// Common path of both forms. It records the pending form at once, lets it load for the latency,
// and then either reports the load failure or marks the form as open and waits for
// answerPendingForm.
void LocalConsentFacility::openForm(PendingConsentForm::Kind kind, FormCallback onComplete) {
    const bool consent = kind == PendingConsentForm::Kind::Consent;
    const char* dismissed = consent ? "onConsentFormDismissed" : "onPrivacyOptionsFormDismissed";
    // A form that is still loading counts too, although pendingForm() does not report it yet; a
    // second request during the latency gets this error and leaves the first form alone.
    if (m_pending) return answerLater(onComplete, FormError{kFormErrorAlreadyShowing, "A form is already showing."}, dismissed);
    std::optional<FormError> problem;
    if (!reachable()) problem = FormError{kFormErrorNetwork, "The form could not be loaded: the device is offline."};
    else if (consent ? m_ctx.config->consent.formFails : m_ctx.config->consent.privacyFormFails)
        problem = FormError{kFormErrorInternal, std::string("The ") + (consent ? "consent" : "privacy options") +
                                                    " form failed to load (configured failure)."};
    // Must come before m_pending is set: with no timer to open or fail the form, it would stay
    // pending and block later requests.
    if (!m_ctx.system) return;
    // The form takes the update's latency to load, then waits for the user.
    m_pending = PendingConsentForm{kind, m_nextFormId++, -1};
    m_pendingCallback = std::move(onComplete);
    // Timers compare this id, because a form may be gone and another pending when they fire. If
    // form 1 was answered by hand and form 2 has opened since, the headless timer of form 1 finds
    // id 2 and does nothing.
    const int id = m_pending->id;
    m_ctx.system->after(m_ctx.config->consent.latency, [this, life = std::weak_ptr<int>(m_life), id, problem,
                                                         dismissed] {
        if (life.expired() || !m_pending || m_pending->id != id) return;
        if (problem) {
            // The callback is moved out and the pending form cleared before the callback runs, so
            // the handler may ask for a form again without being told that one is showing.
            auto callback = std::move(m_pendingCallback);
            m_pending.reset();
            m_ctx.journal->event(kService, dismissed, problem->message);
            callback.run(*m_ctx.world, dismissed, problem);
            return;
        }
        // Replaces the -1 given at creation, which marks a form still loading. From here on
        // pendingForm() returns it and answerPendingForm() accepts an answer.
        m_pending->openedAt = m_ctx.world->time().unscaledTime();
        m_ctx.journal->event(kService, "onFormShown", consentFormKindName(m_pending->kind));
        if (m_ctx.headless)
            m_ctx.system->after(m_ctx.config->headless.answerConsentAfterSeconds, [this, life, id] {
                if (!life.expired() && m_pending && m_pending->id == id)
                    answerPendingForm(m_ctx.config->consent.userConsents);
            });
    });
}

std::optional<PendingConsentForm> LocalConsentFacility::pendingForm() const {
    // A form still loading is not on the screen yet.
    if (m_pending && m_pending->openedAt >= 0) return m_pending;
    return std::nullopt;
}

// Both kinds of form record their answer the same way. A decline gives Obtained with
// m_userConsented false, so canRequestAds() is true and personalisedAdsAllowed() false. While the
// form is still loading the answer is refused with false and nothing changes.
bool LocalConsentFacility::answerPendingForm(bool consents) {
    if (!pendingForm()) return false;
    const bool consentForm = m_pending->kind == PendingConsentForm::Kind::Consent;
    m_ctx.journal->request(kService, "answerForm",
                           std::string(consentFormKindName(m_pending->kind)) + (consents ? " consent" : " decline"));
    m_status = ConsentStatus::Obtained;
    m_userConsented = consents;
    persist();
    auto callback = std::move(m_pendingCallback);
    // Leaves the member empty whatever the move left in it, so no later path can run the old
    // callback.
    m_pendingCallback = {};
    m_pending.reset();
    answerLater(std::move(callback), std::nullopt, consentForm ? "onConsentFormDismissed" : "onPrivacyOptionsFormDismissed");
    return true;
}

// Removes the stored file too, otherwise the next run would load the old answer again. The
// error_code overload keeps a missing file or a failed removal from throwing.
void LocalConsentFacility::reset() {
    m_ctx.journal->request(kService, "reset");
    m_status = ConsentStatus::Undetermined;
    m_privacy = PrivacyOptionsRequirementStatus::Undetermined;
    m_userConsented = false;
    m_underAge = false;
    m_updated = false;
    if (!m_storeFile.empty()) {
        std::error_code ec;
        std::filesystem::remove(m_storeFile, ec);
    }
}

// A missing file is the normal first run and passes silently. Every other problem, from a read
// error to a missing key, ends in the one handler below, which logs a warning and falls back to
// undetermined.
void LocalConsentFacility::loadStored() {
    if (m_storeFile.empty()) return;
    std::string text, problem;
    const FileRead read = readTextFile(m_storeFile, text, problem);
    if (read == FileRead::Missing) return;  // never asked on this device
    try {
        if (read != FileRead::Ok) throw std::runtime_error(problem);
        std::optional<nlohmann::json> parsed = parseJson(text, problem);
        if (!parsed) throw std::runtime_error("not valid JSON at " + problem);
        const nlohmann::json& doc = *parsed;
        // The two status texts must be present: at() throws when a key is missing. The flags read
        // further down are optional and default to false.
        const std::string status = doc.at("consentStatus").get<std::string>();
        const std::string privacy = doc.at("privacyOptions").get<std::string>();
        bool known = false;
        for (auto s : {ConsentStatus::Undetermined, ConsentStatus::NotRequired, ConsentStatus::Required,
                       ConsentStatus::Obtained})
            if (status == consentStatusName(s)) m_status = s, known = true;
        for (auto p : {PrivacyOptionsRequirementStatus::Undetermined, PrivacyOptionsRequirementStatus::NotRequired,
                       PrivacyOptionsRequirementStatus::Required})
            if (privacy == privacyOptionsStatusName(p)) m_privacy = p;
        m_userConsented = doc.value("userConsented", false);
        m_underAge = doc.value("underAge", false);
        if (!known) throw std::runtime_error("unknown consent status " + quoteText(status));
    } catch (const std::exception& e) {
        // Some fields may already hold values from the file when a later check throws, so these go
        // back to their starting values and a half-read record is not used.
        m_status = ConsentStatus::Undetermined;
        m_privacy = PrivacyOptionsRequirementStatus::Undetermined;
        m_userConsented = false;
        Log::warning("consent: " + m_storeFile.string() + " cannot be read (" + e.what() +
                     "); the user will be asked again");
    }
}

// Called after each successful update and each answered form. A failure to write is logged and not
// reported to the caller; the values in memory stay valid for this run.
void LocalConsentFacility::persist() const {
    if (m_storeFile.empty()) return;
    const nlohmann::json doc = {{"format", "velmorra-consent"},
                                {"version", 1},
                                {"consentStatus", consentStatusName(m_status)},
                                {"privacyOptions", privacyOptionsStatusName(m_privacy)},
                                {"userConsented", m_userConsented},
                                {"underAge", m_underAge}};
    // Written beside the old file and renamed over it, so a crash leaves one or the other.
    std::filesystem::path temp = m_storeFile;
    // The suffix is appended to the full name, consent.json becoming consent.json.tmp, so both
    // files share a directory and the rename does not have to cross file systems.
    temp += ".tmp";
    {
        // The inner scope closes the stream before the rename, which some platforms refuse for an
        // open file.
        std::ofstream out(temp, std::ios::trunc);
        out << doc.dump(2) << "\n";
        // The flush brings out errors still hidden in the buffer, such as a full disk. Returning
        // here keeps an incomplete temporary file from replacing the good one.
        if (!out.flush()) {
            Log::warning("consent: cannot write " + temp.string() + "; the choice is kept for this run only");
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, m_storeFile, ec);
    if (ec) Log::warning("consent: cannot replace " + m_storeFile.string() + ": " + ec.message());
}

}  // namespace engine::services
