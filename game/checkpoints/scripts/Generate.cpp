/*
 * Two references take turns as the spare piece and the piece in use, and each entry into the
 * volume moves the spare and swaps them.
 */
#include "game/checkpoints/scripts/Generate.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"

namespace game {

void Generate::onTriggerEnter(const engine::Contact&) { Get_Patch(); }

void Generate::Get_Patch() {
    // Child 1 of the piece in use marks where the next piece joins.
    const engine::Transform& joint = Currunt_Patch->requireChild(1).transform();
    Patch->transform().setPosition(joint.position());
    Patch->transform().setRotation(joint.rotation());
    // Keeps the moved piece while Patch is overwritten. With A in use and B spare, B joins A, then
    // A becomes the spare and B the current piece.
    engine::ObjectRef moved = Patch;
    Patch = Currunt_Patch;
    temp = Currunt_Patch;
    Currunt_Patch = moved;
}

}  // namespace game

using game::Generate;
VELMORRA_REGISTER(Generate) {
    VELMORRA_FIELD(Patch);
    VELMORRA_FIELD(temp);
    VELMORRA_FIELD(Currunt_Patch);
    VELMORRA_METHOD(Get_Patch);
}
