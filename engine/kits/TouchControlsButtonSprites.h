#pragma once
// The look of a touch-control button: its image shows NeutralSprite, and
// PressedSprite while a finger is down on it (NeutralSprite again when no
// pressed sprite is set). The game swaps the neutral sprite to show a state,
// as the sprint button does between walking and running.

#include "engine/core/Asset.h"
#include "engine/core/Component.h"

namespace engine {

class TouchControlsButtonSprites : public Component {
public:
    SpriteAsset NeutralSprite;
    SpriteAsset PressedSprite;

    const SpriteAsset& neutralSprite() const { return NeutralSprite; }
    void setNeutralSprite(const SpriteAsset& sprite);
    bool isPressed() const { return m_pressed > 0; }
    // The sprite the image should show now.
    const SpriteAsset& currentSprite() const;

    void onEnable() override;
    void onDisable() override;
    void onPointerDown(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;

private:
    void show();
    int m_pressed = 0;
};

}  // namespace engine
