/*
 * Finds the Rigidbody on its own object at start, then adds a force along +Z, sized by speed and
 * the step time, on each fixed update; without a body it does nothing.
 */
#include "game/cutscenes/move.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"

namespace game {

void move::onStart() {
    // This lookup replaces whatever the registered rb field was given.
    rb = getComponent<engine::Rigidbody>();
    if (!rb) engine::Log::warning("move on \"" + object().path() + "\": no Rigidbody to push");
}

void move::onFixedUpdate() {
    if (engine::Rigidbody* body = rb.get())
        body->addForce(glm::vec3(0.0f, 0.0f, speed * world().time().deltaTime()), engine::ForceMode::Force);
}

}  // namespace game

using game::move;
VELMORRA_REGISTER(move) {
    VELMORRA_FIELD(rb);
    VELMORRA_FIELD(speed);
}
