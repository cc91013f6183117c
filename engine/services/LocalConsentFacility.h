#pragma once
// The consent facility as shipped. The region, the failures and the user's
// answer come from the configuration (ServicesConfig::consent); the status
// is kept in a small JSON file of the data directory (consent.json) so a
// player asked once is not asked again on the next run.
//
// A form that is showing is "pending": the window draws it as an in-game
// dialog from pendingForm() and passes the player's choice to
// answerPendingForm(); headless runs answer it with the configured choice
// after headless.answerConsentAfterSeconds. Declining still records a choice
// (the status becomes obtained) and only turns personalised ads off, as a
// real facility does.

#include <filesystem>
#include <optional>

#include "engine/services/ConsentFacility.h"
#include "engine/services/DeviceServices.h"
#include "engine/services/LocalServiceContext.h"

namespace engine::services {

struct PendingConsentForm {
    enum class Kind { Consent, PrivacyOptions };
    Kind kind = Kind::Consent;
    int id = 0;
    double openedAt = 0;  // unscaled time
};
const char* consentFormKindName(PendingConsentForm::Kind kind);  // "consent", "privacy-options"

class LocalConsentFacility final : public ConsentFacility {
public:
    // `storeFile` empty: nothing is kept between runs.
    LocalConsentFacility(LocalServiceContext context, std::shared_ptr<DeviceServices> device,
                         std::filesystem::path storeFile);

    void update(const ConsentRequestParameters& request, FormCallback onComplete) override;
    ConsentStatus consentStatus() const override { return m_status; }
    PrivacyOptionsRequirementStatus privacyOptionsRequirementStatus() const override { return m_privacy; }
    bool canRequestAds() const override;
    bool isConsentFormAvailable() const override;
    void loadAndShowConsentFormIfRequired(FormCallback onComplete) override;
    void showPrivacyOptionsForm(FormCallback onComplete) override;
    void reset() override;

    // The user chose to consent in the last form (false after declining, or before any choice).
    bool userConsented() const { return m_userConsented; }
    bool personalisedAdsAllowed() const;
    bool updatedThisRun() const { return m_updated; }
    std::optional<PendingConsentForm> pendingForm() const;
    // The player's choice in the pending form; false when no form is pending.
    bool answerPendingForm(bool consents);
    const std::filesystem::path& storeFile() const { return m_storeFile; }

private:
    void openForm(PendingConsentForm::Kind kind, FormCallback onComplete);
    void answerLater(FormCallback onComplete, std::optional<FormError> error, const char* eventName);
    bool reachable() const;
    void loadStored();
    void persist() const;

    LocalServiceContext m_ctx;
    std::shared_ptr<DeviceServices> m_device;
    std::filesystem::path m_storeFile;
    ConsentStatus m_status = ConsentStatus::Undetermined;
    PrivacyOptionsRequirementStatus m_privacy = PrivacyOptionsRequirementStatus::Undetermined;
    bool m_userConsented = false;
    bool m_underAge = false;
    bool m_updated = false;
    std::optional<PendingConsentForm> m_pending;
    FormCallback m_pendingCallback;
    int m_nextFormId = 1;
    // Timed work checks this before touching the facility, which may be gone by then.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

}  // namespace engine::services
