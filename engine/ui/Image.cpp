/*
 * Holds an image's sprite and fill settings and finds out whether the sprite's file exists. The
 * answer is cached by path, so the lookup and its warning run when the path changes and not at
 * every call.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/assets/AssetRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"

namespace engine {

const std::vector<std::pair<std::string, FillMethod>>& EnumNames<FillMethod>::values() {
    static const std::vector<std::pair<std::string, FillMethod>> names = {
        {"None", FillMethod::None},         {"Horizontal", FillMethod::Horizontal},
        {"Vertical", FillMethod::Vertical}, {"Radial90", FillMethod::Radial90},
        {"Radial180", FillMethod::Radial180}, {"Radial360", FillMethod::Radial360}};
    return names;
}

void Image::setSprite(const SpriteAsset& sprite) {
    Sprite = sprite;
    showsPlaceholder();  // warns now, where the bad path came in, rather than at the first draw
}

bool Image::showsPlaceholder() const {
    // An empty path means a plain colour, not a missing file.
    if (Sprite.path.empty()) return false;
    // Comparing with the path last checked also catches a Sprite assigned without setSprite().
    // Only one path is remembered, so going from a to b and back to a checks a again.
    if (Sprite.path != m_checkedPath) {
        m_checkedPath = Sprite.path;
        m_checkedMissing = !world().assets().exists(AssetKind::Sprite, Sprite.path);
        if (m_checkedMissing)
            Log::warning("Image on \"" + object().path() + "\": no sprite \"" + Sprite.path +
                         "\" under assets/sprites; a placeholder is shown");
    }
    return m_checkedMissing;
}

float Image::fillAmount() const { return std::clamp(FillAmount, 0.0f, 1.0f); }
void Image::setFillAmount(float amount) { FillAmount = std::clamp(amount, 0.0f, 1.0f); }

VELMORRA_REGISTER(Image) {
    type.field("Sprite", &Image::Sprite);
    type.field("Colour", &Image::Colour);
    // The registered name is FillMethod, while the member is Fill.
    type.field("FillMethod", &Image::Fill);
    type.field("FillAmount", &Image::FillAmount);
    type.field("FillOrigin", &Image::FillOrigin);
    type.field("PointerTarget", &Image::PointerTarget);
}

}  // namespace engine
