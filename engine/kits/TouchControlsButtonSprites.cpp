/*
 * Keeps an image in step with whether a finger is down: each handler updates the m_pressed count
 * and then calls show(), which puts currentSprite() on the object's Image.
 */
#include "engine/kits/TouchControlsButtonSprites.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"

namespace engine {

const SpriteAsset& TouchControlsButtonSprites::currentSprite() const {
    return isPressed() && !PressedSprite.empty() ? PressedSprite : NeutralSprite;
}

void TouchControlsButtonSprites::setNeutralSprite(const SpriteAsset& sprite) {
    NeutralSprite = sprite;
    show();
}

void TouchControlsButtonSprites::show() {
    // Without an Image nothing happens, and a sprite already showing is not set again.
    if (Image* image = getComponent<Image>(); image && image->sprite() != currentSprite()) image->setSprite(currentSprite());
}

void TouchControlsButtonSprites::onEnable() { show(); }

void TouchControlsButtonSprites::onDisable() {
    // Cleared before show(), so currentSprite() already picks the neutral sprite.
    m_pressed = 0;
    show();
}

void TouchControlsButtonSprites::onPointerDown(const PointerEvent&) {
    ++m_pressed;
    show();
}

void TouchControlsButtonSprites::onPointerUp(const PointerEvent&) {
    // An up that follows onDisable() must not take the count below zero, or the next press would
    // not show.
    if (m_pressed > 0) --m_pressed;
    show();
}

VELMORRA_REGISTER(TouchControlsButtonSprites) {
    type.field("NeutralSprite", &TouchControlsButtonSprites::NeutralSprite);
    type.field("PressedSprite", &TouchControlsButtonSprites::PressedSprite);
}

}  // namespace engine
