#pragma once
// The user-consent step of the boot scene, on the ad manager's object: it
// updates the consent information, shows the consent form when the user has
// to choose, switches the boot scene's consent and splash screens through
// GameLoad, and lets the ad manager initialise the networks once the consent
// status allows ads. The main menu's privacy button opens the privacy-options
// form through OpenPrivacyOptions.

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/services/ConsentFacility.h"

namespace game {

class AdsConsentController : public engine::Component {
public:
    // Consent_Done has run for an obtained consent.
    bool Check = false;
    // The privacy-options form is required for this user; the main menu enables its privacy button from it.
    bool UserConsent_Complete = false;

    // `onComplete` receives the error's message, or nothing on success.
    using Completion = std::function<void(const std::optional<std::string>& error)>;
    void GatherConsent(Completion onComplete);
    bool CanRequestAds() const;
    void Consent_Done();
    void LoadGame();
    void UpdatePrivacyButton();
    void OpenPrivacyOptions();
    // The completion is kept for callers that want one; the form's answer does not use it.
    void ShowPrivacyOptionsForm(Completion onComplete);

    void onUpdate() override;

private:
    engine::services::ConsentFacility* facility() const;
    engine::services::ConsentStatus status() const;
    // Shows the splash (and hides the consent screen) when the boot scene is
    // still there, and initialises the ads when the network and the consent allow.
    void finishStep();
};

}  // namespace game
