#pragma once
// Types both ad networks and the ad screen share.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::services {

enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen, PlacementVideo };

// "banner", "interstitial", "rewarded", "rewarded-interstitial", "app-open", "video".
const char* adFormatName(AdFormat format);
std::optional<AdFormat> adFormatFromName(std::string_view name);
bool isFullScreen(AdFormat format);

// A banner's size in density-independent points.
struct AdSize {
    int width = 320;
    int height = 50;
    static constexpr AdSize banner() { return {320, 50}; }
    static constexpr AdSize mediumRectangle() { return {300, 250}; }
    bool operator==(const AdSize&) const = default;
};

// Where a banner is anchored on the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
const char* adPositionName(AdPosition position);

// Error codes the local networks answer with; a real network's adapter maps its own onto them.
enum AdErrorCode : int {
    kAdErrorInternal = 0,
    kAdErrorInvalidRequest = 1,
    kAdErrorNetwork = 2,
    kAdErrorNoFill = 3,
    kAdErrorAlreadyShown = 4,
    kAdErrorAnotherAdShowing = 5,
    kAdErrorDestroyed = 6,
    kAdErrorNotReady = 7,
};

struct AdError {
    int code = kAdErrorInternal;
    std::string domain = "local";
    std::string message;
    const std::string& getMessage() const { return message; }
};

// An ad request: empty in the game; keywords and extras are kept for adapters.
struct AdRequest {
    std::vector<std::string> keywords;
    std::map<std::string, std::string> extras;
};

// What a rewarded format pays when the user watches it to the end.
struct Reward {
    std::string type = "Reward";
    double amount = 10;
};

// A rectangle on the screen in pixels, origin at the bottom left (as touches are).
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(float px, float py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

}  // namespace engine::services
