#include "game/cutscenes/TranslaeObject.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace game {

void TranslaeObject::onUpdate() {
    const float step = speed * world().time().deltaTime();
    engine::Transform& t = transform();
    // Each flag moves along the axes as they are after the flags before it.
    if (forward) {
        t.translate(t.forward() * step);
        if (engine::Object* target = LookAtObject.get()) t.lookAt(target->transform().position());
    }
    if (backward) t.translate(-t.forward() * step);
    if (left) t.translate(-t.right() * step);
    if (right) t.translate(t.right() * step);
}

}  // namespace game

using game::TranslaeObject;
VELMORRA_REGISTER(TranslaeObject) {
    type.field("forward", &TranslaeObject::forward);
    type.field("backward", &TranslaeObject::backward);
    type.field("left", &TranslaeObject::left);
    type.field("right", &TranslaeObject::right);
    type.field("speed", &TranslaeObject::speed);
    type.field("LookAtObject", &TranslaeObject::LookAtObject);
}
