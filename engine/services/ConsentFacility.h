#pragma once
// The main network's user-consent facility: consent information (updated
// from a request), the consent form and the privacy-options form. The
// shipped implementation is LocalConsentFacility, which keeps the status in
// the data directory between runs as a real facility does on the device.

#include <optional>
#include <string>

#include "engine/services/ServiceCallback.h"

namespace engine::services {

// The values the game tests, with their numbers.
enum class ConsentStatus { Undetermined = 0, NotRequired = 1, Required = 2, Obtained = 3 };
enum class PrivacyOptionsRequirementStatus { Undetermined = 0, NotRequired = 1, Required = 2 };
// A debug geography pretends the device is in a region that needs consent, or in one that does not.
enum class DebugGeography { Disabled, ConsentRegion, OtherRegion };

const char* consentStatusName(ConsentStatus status);  // "undetermined", "not-required", "required", "obtained"
const char* privacyOptionsStatusName(PrivacyOptionsRequirementStatus status);

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    DebugGeography debugGeography = DebugGeography::Disabled;
};

enum FormErrorCode : int {
    kFormErrorInternal = 0,
    kFormErrorNetwork = 1,
    kFormErrorNotRequired = 2,    // the privacy-options form when this user has none
    kFormErrorAlreadyShowing = 3,
    kFormErrorNotUpdated = 4,     // a form asked for before any consent information update
};

struct FormError {
    int errorCode = kFormErrorInternal;
    std::string message;
};

// Completions carry an error, or nothing on success.
using FormCallback = Callback<const std::optional<FormError>&>;

class ConsentFacility {
public:
    virtual ~ConsentFacility() = default;
    virtual void update(const ConsentRequestParameters& request, FormCallback onComplete) = 0;
    virtual ConsentStatus consentStatus() const = 0;
    virtual PrivacyOptionsRequirementStatus privacyOptionsRequirementStatus() const = 0;
    // The consent status is obtained or not required.
    virtual bool canRequestAds() const = 0;
    virtual bool isConsentFormAvailable() const = 0;
    // Shows the consent form when the status is required and answers once the
    // user has closed it; answers at once (next frame) when no form is needed.
    virtual void loadAndShowConsentFormIfRequired(FormCallback onComplete) = 0;
    virtual void showPrivacyOptionsForm(FormCallback onComplete) = 0;
    // Forgets everything, the stored status too.
    virtual void reset() = 0;
};

}  // namespace engine::services
