/*
 * Keeps the rectangle registered with the PhysicsSystem while it is enabled, and works out its
 * corners from the transform afresh on each call.
 */
#include "engine/physics/BoxCollider2D.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

void BoxCollider2D::onEnable() {
    if (auto* physics = world().system<PhysicsSystem>()) physics->add(*this);
}

void BoxCollider2D::onDisable() {
    if (auto* physics = world().system<PhysicsSystem>()) physics->remove(*this);
}

bool BoxCollider2D::corners(glm::vec2 (&out)[4]) const {
    const Transform& t = transform();
    const glm::vec3 scale = glm::abs(t.lossyScale());
    const glm::vec2 half = Size * glm::vec2(scale.x, scale.y) * 0.5f;
    // Written as negated comparisons so that NaN counts as no size.
    if (!(Size.x > 0.0f) || !(Size.y > 0.0f) || !(half.x > 0.0f) || !(half.y > 0.0f) || !std::isfinite(half.x) ||
        !std::isfinite(half.y))
        return false;
    // Interface elements turn about the view axis only.
    const glm::vec3 right = t.rotation() * glm::vec3(1, 0, 0);
    glm::vec2 axisX(right.x, right.y);
    // An object turned edge-on has a right axis along z, which leaves nothing in x and y;
    // normalizing that would divide by zero, so the rectangle counts as unturned.
    if (glm::length(axisX) < 1e-6f) axisX = glm::vec2(1, 0);
    axisX = glm::normalize(axisX);
    const glm::vec2 axisY(-axisX.y, axisX.x);
    const glm::vec3 p = t.position();
    // The offset scales and turns with the object: Offset (10, 0) at scale 2 under a quarter turn
    // moves the centre 20 up y.
    const glm::vec2 centre = glm::vec2(p.x, p.y) + axisX * (Offset.x * scale.x) + axisY * (Offset.y * scale.y);
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) return false;
    out[0] = centre - axisX * half.x - axisY * half.y;
    out[1] = centre + axisX * half.x - axisY * half.y;
    out[2] = centre + axisX * half.x + axisY * half.y;
    out[3] = centre - axisX * half.x + axisY * half.y;
    return true;
}

}  // namespace engine

using engine::BoxCollider2D;

VELMORRA_REGISTER(BoxCollider2D) {
    type.field("Size", &BoxCollider2D::Size);
    type.field("Offset", &BoxCollider2D::Offset);
}
