#pragma once
// How the local services behave, read from assets/config/services.json (or
// the file given with --services-config). docs/services.md describes every
// key. Missing keys take the defaults below; an unknown key or a value of
// the wrong kind is an error naming the file and the JSON pointer, so a typo
// never silently leaves a behaviour at its default.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/services/AdTypes.h"
#include "engine/services/AnalyticsService.h"
#include "engine/services/DeviceServices.h"

namespace engine::services {

// Whether a load finds an ad: always, never, or a share of the loads drawn from a seeded sequence.
struct FillPolicy {
    enum class Kind { Always, Never, Ratio };
    Kind kind = Kind::Always;
    double ratio = 1.0;
    std::uint32_t seed = 0;
};

struct FormatBehaviour {
    FillPolicy fill;
    double latency = 0.5;       // seconds of unscaled time from the load to its answer
    bool failLoad = false;      // every load fails with an internal error (before fill is drawn)
    bool failShow = false;      // every show fails with the content-failed event
    double videoSeconds = 1.5;  // the test creative's length; rewarded formats pay when it has played through
};

// Where the device is, for consent: in a region that needs consent, in one that does not, or where the facility cannot tell.
enum class ConsentRegion { Required, NotRequired, Undetermined };
const char* consentRegionName(ConsentRegion region);

struct ServicesConfig {
    struct Headless {
        double closeAdsAfterSeconds = 2.0;       // a showing full-screen ad is closed after this long
        double answerConsentAfterSeconds = 1.0;  // a consent or privacy-options form is answered after this long
    } headless;
    struct Screen {
        int width = 1280;
        int height = 720;
        float density = 1.0f;  // pixels per point for banner sizes
    } screen;
    struct MainNetwork {
        double initLatency = 0.2;
        std::map<AdFormat, std::string> testUnits;
        std::map<AdFormat, FormatBehaviour> formats;  // missing formats behave as FormatBehaviour{}
        Reward reward;
    } mainNetwork;
    struct Consent {
        ConsentRegion region = ConsentRegion::Required;
        double latency = 0.3;        // update and form load
        bool updateFails = false;
        bool formFails = false;      // the consent form fails to load
        bool privacyFormFails = false;
        bool userConsents = true;    // the answer the user gives in a form
    } consent;
    struct SecondNetwork {
        std::string gameId;
        std::string videoPlacement = "Interstitial_Android";
        bool supported = true;
        double initLatency = 0.3;
        bool initFails = false;
        FormatBehaviour video;
    } secondNetwork;
    struct Analytics {
        DependencyStatus dependencyStatus = DependencyStatus::Available;
    } analytics;
    struct Device {
        NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
        // Store addresses ("market://details?id=X") open as this prefix followed by what comes after "market://".
        std::string storeWebBase;
        // Headless runs only log the addresses they would open, unless this is set.
        bool openAddressesWhenHeadless = false;
    } device;
    // The game's own build settings (package id, publisher, privacy page, live ad units), by name.
    std::map<std::string, std::string> app;

    const FormatBehaviour& behaviour(AdFormat format) const;
    std::string testUnit(AdFormat format) const;
    std::string appSetting(const std::string& key) const;

    // `where` names the source in error messages.
    static std::optional<ServicesConfig> fromJson(const nlohmann::json& json, const std::string& where,
                                                  std::string& error);
    // The same from JSON text; every JSON problem is an error naming `where`, the line and the column.
    static std::optional<ServicesConfig> parse(std::string_view text, const std::string& where, std::string& error);
    static std::optional<ServicesConfig> load(const std::filesystem::path& file, std::string& error);
};

}  // namespace engine::services
