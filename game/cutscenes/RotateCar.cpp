/*
 * Turns its object a little on each update, scaled by frame time so that the pace does not depend
 * on the frame rate.
 */
#include "game/cutscenes/RotateCar.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"

namespace game {

void RotateCar::onUpdate() {
    // `speed` divides; at 0 the spin would be infinite and the turn not a number.
    if (speed == 0.0f || !std::isfinite(speed)) {
        // This branch is taken on each frame while speed stays unusable, so the flag keeps the log
        // to one warning.
        if (!m_warnedSpeed)
            engine::Log::warning("RotateCar on \"" + object().path() + "\": speed " + std::to_string(speed) +
                                 " cannot divide the turn; it does not spin");
        m_warnedSpeed = true;
        return;
    }
    // With speed 4, x 90 and a frame of 0.02 s, scale is 0.005 and the frame turns x by 0.45
    // degrees.
    const float scale = world().time().deltaTime() / speed;
    transform().rotate(glm::vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) * scale);
}

}  // namespace game

using game::RotateCar;
VELMORRA_REGISTER(RotateCar) {
    VELMORRA_FIELD(speed);
    VELMORRA_FIELD(x);
    VELMORRA_FIELD(y);
    VELMORRA_FIELD(z);
}
