/*
 * Looks the hand up afresh on each late update instead of caching it: a search finds the renderer,
 * its node's world matrix is split into position and rotation, and the object's world transform is
 * overwritten.
 */
#include "engine/kits/HoldInHand.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/models/Model.h"
#include "engine/scene3d/ModelRenderer.h"

namespace engine {

namespace {

// Depth-first, an object before its children. An inactive object ends the search of its whole
// branch, while a disabled renderer is only passed over and the children are still searched.
ModelRenderer* withNode(Transform& t, const std::string& node) {
    if (!t.object().activeInHierarchy()) return nullptr;
    if (auto* r = t.object().getComponent<ModelRenderer>(); r && r->enabled()) {
        auto model = r->model();
        if (model && model->findNode(node) >= 0) return r;
    }
    for (std::size_t i = 0; i < t.childCount(); ++i)
        if (ModelRenderer* r = withNode(*t.child(i), node)) return r;
    return nullptr;
}

}  // namespace

ModelRenderer* HoldInHand::hand() {
    Object* holder = Holder.get();
    return holder ? withNode(holder->transform(), Node) : nullptr;
}

bool HoldInHand::place() {
    ModelRenderer* r = hand();
    if (!r) return false;
    const glm::mat4 m = r->nodeWorldMatrix(r->node(Node));
    // The axes are normalised because quat_cast expects a pure rotation; scale in the node's
    // matrix would distort the result.
    const glm::quat turn = glm::quat_cast(glm::mat3(glm::normalize(glm::vec3(m[0])), glm::normalize(glm::vec3(m[1])),
                                                    glm::normalize(glm::vec3(m[2]))));
    // Offset is turned with the hand but not scaled by it.
    transform().setPosition(glm::vec3(m[3]) + turn * Offset);
    transform().setRotation(turn * Transform::eulerToQuat(Turn));
    return true;
}

void HoldInHand::onLateUpdate() { place(); }

VELMORRA_REGISTER(HoldInHand) {
    type.field("Holder", &HoldInHand::Holder);
    type.field("Node", &HoldInHand::Node);
    type.field("Offset", &HoldInHand::Offset);
    type.field("Turn", &HoldInHand::Turn);
}

}  // namespace engine
