/*
 * A trigger entry activates each seated object that is set and skips the unset ones; the contact
 * itself is not examined, and later entries simply activate the same objects again.
 */
#include "game/characters/Walk2Sit.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"

namespace game {

void Walk2Sit::onTriggerEnter(const engine::Contact&) {
    for (const engine::ObjectRef& seated : SitInPassanger)
        if (engine::Object* o = seated.get()) o->setActive(true);
}

}  // namespace game

using game::Walk2Sit;
VELMORRA_REGISTER(Walk2Sit) { VELMORRA_FIELD(SitInPassanger); }
