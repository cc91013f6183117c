/*
 * Moves its object on each update by speed times frame time along the axis of each flag that is
 * set; several flags add up.
 */
#include "game/cutscenes/TranslaeObject.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"

namespace game {

void TranslaeObject::onUpdate() {
    const float step = speed * world().time().deltaTime();
    engine::Transform& t = transform();
    // Each flag moves along the axes as they are after the flags before it.
    if (forward) {
        t.translate(t.forward() * step);
        // The turn follows the step, so the flags below already use the new facing. Without a
        // target the heading stays as it was.
        if (engine::Object* target = LookAtObject.get()) t.lookAt(target->transform().position());
    }
    if (backward) t.translate(-t.forward() * step);
    if (left) t.translate(-t.right() * step);
    if (right) t.translate(t.right() * step);
}

}  // namespace game

using game::TranslaeObject;
VELMORRA_REGISTER(TranslaeObject) {
    VELMORRA_FIELD(forward);
    VELMORRA_FIELD(backward);
    VELMORRA_FIELD(left);
    VELMORRA_FIELD(right);
    VELMORRA_FIELD(speed);
    VELMORRA_FIELD(LookAtObject);
}
