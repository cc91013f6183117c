/*
 * Rotates promotional pictures and opens the matching store page on a tap. onStart shows the
 * picture at BannerNo and moves the number on, so BannerLink has to step back by one to find what
 * was shown. BannerSprites and Bannerurl are matched by index.
 */
#include "game/ads/SuccessBanner.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/services/DeviceServices.h"
#include "engine/ui/Image.h"
#include "game/ads/AdsSettings.h"

namespace game {

// Index of the next picture to show, not of the one on screen.
int SuccessBanner::BannerNo = 0;

void SuccessBanner::onStart() {
    if (BannerSprites.empty()) {
        engine::Log::warning("SuccessBanner on \"" + object().path() + "\": no promotional pictures");
        return;
    }
    // Wraps at the end, and also when this banner has fewer pictures than the last: with 3
    // pictures, 3 becomes 0, picture 0 is shown and 1 is stored.
    if (BannerNo >= static_cast<int>(BannerSprites.size()) || BannerNo < 0) BannerNo = 0;
    if (engine::Image* image = BannerImage.get()) image->setSprite(BannerSprites[static_cast<std::size_t>(BannerNo)]);
    ++BannerNo;
}

void SuccessBanner::BannerLink() {
    const int shown = BannerNo - 1;
    // Negative when no picture has been shown yet; too large when the identifier list is shorter
    // than the picture list.
    if (shown < 0 || shown >= static_cast<int>(Bannerurl.size())) {
        engine::Log::warning("SuccessBanner on \"" + object().path() + "\": no store identifier for picture " +
                             std::to_string(shown));
        return;
    }
    const std::string& app = Bannerurl[static_cast<std::size_t>(shown)];
    // Only a real package identifier goes into the address, so a scene value
    // can never add parameters or turn it into another kind of address.
    if (!isValidPackageId(app)) {
        engine::Log::warning("SuccessBanner on \"" + object().path() + "\": \"" + app + "\" is not a package identifier");
        return;
    }
    auto* device = world().service<engine::services::DeviceServices>();
    // A missing device service and a refused address end in the same warning.
    if (!device || !device->openUrl("market://details?id=" + app + "&referrer=utm_source=Velmorra"))
        engine::Log::warning("SuccessBanner on \"" + object().path() + "\": the store page of \"" + app +
                             "\" could not be opened");
}

}  // namespace game

using game::SuccessBanner;
VELMORRA_REGISTER(SuccessBanner) {
    type.field("BannerImage", &SuccessBanner::BannerImage);
    type.field("BannerSprites", &SuccessBanner::BannerSprites);
    type.field("Bannerurl", &SuccessBanner::Bannerurl);
    type.method("BannerLink", &SuccessBanner::BannerLink);
}
