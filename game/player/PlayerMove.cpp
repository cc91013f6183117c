#include "game/player/PlayerMove.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/kits/TouchControlsButtonSprites.h"
#include "game/core/GameManager.h"

namespace game {

void PlayerMove::onStart() {
    controller = getComponent<engine::CharacterMover>();
    speedTemp = Walkspeed;
}

void PlayerMove::onUpdate() {
    engine::CharacterMover* mover = controller.get();
    if (!mover) {
        if (!m_warnedNoMover)
            engine::Log::warning("PlayerMove on \"" + object().path() + "\": no CharacterMover, she cannot move");
        m_warnedNoMover = true;
    }
    const engine::Input& input = world().input();

    // Steering only happens with her feet on the ground; in the air she keeps
    // the horizontal velocity she jumped or fell with.
    if (mover && mover->isGrounded()) {
        moveVertical = input.axis("Vertical");
        const float h = input.axis("Horizontal");
        const float v = input.axis("Vertical");
        moveDirection = transform().rotation() * glm::vec3(h, 0.0f, v) * Walkspeed;
    }

    // The new speed is picked up by the next grounded frame above, so a press
    // in mid-air changes the state and the button at once but the pace only on landing.
    if (input.buttonDown("Sprint")) toggleSprint();

    const float dt = world().time().deltaTime();
    moveDirection.y -= gravity * dt;
    if (mover) mover->move(moveDirection * dt);
}

void PlayerMove::toggleSprint() {
    if (IsRunning) {
        IsRunning = false;
        Walkspeed = speedTemp;
        showSprintSprite(walksprite);
        return;
    }
    IsRunning = true;
    Walkspeed = RunSpeed;
    showSprintSprite(runsprite);
    // The hint arrow points at the sprint button in the tutorial level; once
    // she has found it the stick comes back in level 1.
    if (engine::Image* arrow = Arrow.get()) {
        arrow->object().setActive(false);
        GameManager* level = GameManager::Instance.get();
        if (level && level->ID == 1) level->Joystick->setActive(true);
    }
}

void PlayerMove::showSprintSprite(const engine::SpriteAsset& sprite) {
    // A missing button look must not stop her moving this frame: say so once and go on.
    engine::Object* button = CFSprint.get();
    auto* sprites = button ? button->getComponent<engine::TouchControlsButtonSprites>() : nullptr;
    if (!sprites) {
        if (!m_warnedNoSprites)
            engine::Log::warning("PlayerMove on \"" + object().path() + "\": " +
                                 (button ? "the sprint button \"" + button->path() + "\" has no TouchControlsButtonSprites"
                                         : std::string("CFSprint is not set")) +
                                 ", so the sprint button does not show walking or running");
        m_warnedNoSprites = true;
        return;
    }
    sprites->setNeutralSprite(sprite);
}

}  // namespace game

using game::PlayerMove;
VELMORRA_REGISTER(PlayerMove) {
    type.field("Walkspeed", &PlayerMove::Walkspeed);
    type.field("RunSpeed", &PlayerMove::RunSpeed);
    type.field("IsRunning", &PlayerMove::IsRunning);
    type.field("CFSprint", &PlayerMove::CFSprint);
    type.field("runsprite", &PlayerMove::runsprite);
    type.field("walksprite", &PlayerMove::walksprite);
    type.field("speedTemp", &PlayerMove::speedTemp);
    type.field("gravity", &PlayerMove::gravity);
    type.field("moveDirection", &PlayerMove::moveDirection);
    type.field("controller", &PlayerMove::controller);
    type.field("moveVertical", &PlayerMove::moveVertical);
    type.field("Arrow", &PlayerMove::Arrow);
}
