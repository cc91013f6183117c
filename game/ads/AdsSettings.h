#pragma once
// The ad settings of the build, kept in config/ads.json (the first one found
// among the world's asset roots, so a test or mod folder can bring its own):
// the app's package identifier and the publisher name for the store pages,
// the main network's live ad units, the second network's game id and video
// placement, and the test-mode switch. No identifier is built into the code.
//
//   {"format": "velmorra-ads", "version": 1, "testMode": false,
//    "packageId": "com.example.game", "publisher": "Example",
//    "mainNetwork": {"smallBanner": "...", "largeBanner": "...", "loadingBanner": "...",
//                    "interstitialLow": "...", "interstitialHigh": "...", "rewarded": "...",
//                    "rewardedInterstitial": "...", "appOpen": "..."},
//    "secondNetwork": {"gameId": "...", "videoPlacement": "Interstitial_Android"}}

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class World;
}

namespace game {

struct AdsSettings {
    bool testMode = false;
    std::string packageId;
    std::string publisher;
    // The main network's live units, one per placement.
    std::string smallBannerId;
    std::string largeBannerId;
    std::string loadingBannerId;
    std::string interstitialLowId;
    std::string interstitialHighId;
    std::string rewardedId;
    std::string rewardedInterstitialId;
    std::string appOpenId;
    std::string secondNetworkId;
    std::string secondNetworkVideoPlacement = "Interstitial_Android";

    // Every key is checked: an unknown key or a value of the wrong kind is an
    // error naming `where` and the JSON pointer, so a typo never silently
    // leaves a unit empty.
    static std::optional<AdsSettings> fromJson(const nlohmann::json& json, const std::string& where,
                                               std::string& error);
    static std::optional<AdsSettings> load(const std::filesystem::path& file, std::string& error);
    // config/ads.json from the first asset root that has one; on any problem
    // the error is logged and the defaults (no units at all) are used, so no
    // ad can be requested for a unit nobody configured.
    static AdsSettings forWorld(engine::World& world);
    static std::optional<std::filesystem::path> fileFor(engine::World& world);
};

// A package identifier the store accepts: dot-separated names of letters,
// digits and underscores, each starting with a letter, at least two names.
bool isValidPackageId(const std::string& packageId);
// The publisher name as it goes into a store search query: letters, digits
// and "-._~" stay, everything else is percent-encoded, so a name can never
// add parameters or change the address it is put into.
std::string encodeQueryValue(const std::string& value);

}  // namespace game
