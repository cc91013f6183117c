#pragma once
// An interface image: a sprite tinted by its colour, or a plain colour when
// it has no sprite. A fill method other than None shows only FillAmount
// (0..1) of it, growing from FillOrigin (Horizontal: 0 left, 1 right;
// Vertical: 0 bottom, 1 top; radial fills: the corner or edge the sweep
// starts at, counted clockwise from the bottom), the way progress bars and
// the scanner fill.
//
// A sprite set by code that has no file under assets/sprites is logged once
// as a warning and drawn as a placeholder; the game carries on.

#include <string>

#include "engine/core/Asset.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class FillMethod { None, Horizontal, Vertical, Radial90, Radial180, Radial360 };

template <>
struct EnumNames<FillMethod> {
    static const std::vector<std::pair<std::string, FillMethod>>& values();
};

class Image : public Graphic {
public:
    SpriteAsset Sprite;
    FillMethod Fill = FillMethod::None;
    float FillAmount = 1.0f;
    int FillOrigin = 0;

    const SpriteAsset& sprite() const { return Sprite; }
    void setSprite(const SpriteAsset& sprite);
    void setSprite(const std::string& path) { setSprite(SpriteAsset{path}); }
    // True when the sprite names a file that does not exist (the renderer draws a placeholder).
    bool showsPlaceholder() const;

    float fillAmount() const;
    void setFillAmount(float amount);

private:
    mutable std::string m_checkedPath;
    mutable bool m_checkedMissing = false;
};

}  // namespace engine
