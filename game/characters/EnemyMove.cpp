/*
 * Builds a velocity from the input axes and hands the CharacterMover one displacement per frame.
 * `moveDirection` lasts between frames: in the air only gravity changes it, so a jump keeps the
 * sideways speed it began with.
 */
#include "game/characters/EnemyMove.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "game/characters/CharacterSupport.h"

namespace game {

void EnemyMove::onStart() {
    controller = getComponent<engine::CharacterMover>();
    if (!controller) engine::Log::warning(characters::where(*this) + ": no CharacterMover to move");
}

void EnemyMove::onUpdate() {
    engine::CharacterMover* mover = controller.get();
    if (!mover) return;
    const engine::Input& input = world().input();
    if (mover->isGrounded()) {
        moveDirection = transform().transformDirection(glm::vec3(input.axis("Horizontal"), 0.0f, input.axis("Vertical")));
        moveDirection *= speed;
        // Set after the scaling, so the jump is not multiplied by `speed`.
        if (input.button("Jump")) moveDirection.y = jumpSpeed;
    }
    const float dt = world().time().deltaTime();
    moveDirection.y -= gravity * dt;
    mover->move(moveDirection * dt);
}

}  // namespace game

using game::EnemyMove;
VELMORRA_REGISTER(EnemyMove) {
    VELMORRA_FIELD(speed);
    VELMORRA_FIELD(jumpSpeed);
    VELMORRA_FIELD(gravity);
    VELMORRA_FIELD(moveDirection);
    VELMORRA_FIELD(controller);
}
