#pragma once
// The cross-promotion banner of the level success screen: each time a
// success banner starts it shows the next of its promotional pictures, and
// a tap opens the store page of the app in the picture shown last. The
// place in the rotation is kept for the whole run, shared by every banner.

#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Image;
}

namespace game {

class SuccessBanner : public engine::Component {
public:
    engine::Ref<engine::Image> BannerImage;
    std::vector<engine::SpriteAsset> BannerSprites;
    std::vector<std::string> Bannerurl;  // the store package identifier of each promoted app
    static int BannerNo;

    void onStart() override;
    void BannerLink();
};

}  // namespace game
