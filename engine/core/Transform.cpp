/*
 * Converts between local and world space by walking parent links, and edits the ordered child
 * lists. World values are not cached: each query climbs to the root, so a change to a parent shows
 * at once in everything below it. World-space setters do the reverse and store a local value
 * worked out from the current parent. Changes of parent and the order of root objects are handed
 * to the World, which owns the root list.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace engine {

glm::quat Transform::eulerToQuat(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    // Z first, then X, then Y, each about the world axes.
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// Pitch comes from asin and lies within 90 degrees of level, so after wrapping it is 0..90 or 270
// and above. Other input angles come back as an equivalent rotation, not as the same numbers.
glm::vec3 Transform::quatToEuler(const glm::quat& q) {
    // Inverse of eulerToQuat (Y * X * Z). Angles come back in 0..360.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; for R = Ry*Rx*Rz, element (row 1, col 2) = -sin(x).
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    // The clamp above matters because rounding can push the sine slightly past 1, where asin
    // returns NaN.
    float x = std::asin(sx);
    float y, z;
    // Within about a quarter of a degree of straight up or down, yaw and roll turn about the same
    // axis and cannot be told apart. Angles of (90, 50, 20) therefore come back as about (90, 30,
    // 0).
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    // Maps -90 to 270, and values just under a full turn, such as 359.9997, to 0, so rounding
    // noise around zero does not read as nearly 360.
    auto wrap = [](float degrees) {
        float d = std::fmod(degrees, 360.0f);
        if (d < 0) d += 360.0f;
        if (d >= 359.9995f) d = 0.0f;
        return d;
    };
    return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

glm::vec3 Transform::localEulerAngles() const { return quatToEuler(m_localRotation); }
void Transform::setLocalEulerAngles(const glm::vec3& degrees) { m_localRotation = eulerToQuat(degrees); }

// Read right to left: a point is scaled, rotated, moved, then passed through each ancestor.
glm::mat4 Transform::localToWorldMatrix() const {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                      glm::scale(glm::mat4(1.0f), m_localScale);
    return m_parent ? m_parent->localToWorldMatrix() * local : local;
}

// Needs a parent. position() tests for one before calling, and parentedRotation has the same
// precondition through rotation().
glm::vec3 Transform::parentedPosition() const { return m_parent->transformPoint(m_localPosition); }

glm::quat Transform::parentedRotation() const { return m_parent->rotation() * m_localRotation; }

// Multiplies scales axis by axis and ignores rotations between the levels, so it is approximate
// when a rotated child sits under an unevenly scaled parent.
glm::vec3 Transform::lossyScale() const { return m_parent ? m_parent->lossyScale() * m_localScale : m_localScale; }

glm::vec3 Transform::eulerAngles() const { return quatToEuler(rotation()); }

void Transform::setPosition(const glm::vec3& position) {
    m_localPosition = m_parent ? m_parent->inverseTransformPoint(position) : position;
}

// Removes the parent's rotation from the left, so that parentedRotation() multiplies back to the
// requested value.
void Transform::setRotation(const glm::quat& rotation) {
    m_localRotation = glm::normalize(m_parent ? glm::inverse(m_parent->rotation()) * rotation : rotation);
}

void Transform::setEulerAngles(const glm::vec3& degrees) { setRotation(eulerToQuat(degrees)); }

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

// Multiplying on the right turns the object about its own axes rather than the world's.
void Transform::rotate(const glm::vec3& localEulerDegrees) {
    setLocalRotation(m_localRotation * eulerToQuat(localEulerDegrees));
}

void Transform::lookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 direction = target - position();
    if (glm::length(direction) < 1e-6f) return;
    direction = glm::normalize(direction);
    glm::vec3 up = worldUp;
    // An up vector nearly parallel to the view direction cannot fix the roll, so with the default
    // up, looking straight up or down uses +Z instead.
    if (std::abs(glm::dot(direction, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
    setRotation(glm::quatLookAtLH(direction, up));
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    m_owner->world().reparent(*m_owner, parent ? &parent->object() : nullptr, worldPositionStays);
}

std::size_t Transform::siblingIndex() const {
    if (!m_parent) return m_owner->world().rootIndex(*m_owner);
    auto it = std::find(m_parent->m_children.begin(), m_parent->m_children.end(), this);
    return static_cast<std::size_t>(it - m_parent->m_children.begin());
}

// The index is clamped after removal. Moving A to 2 or to 9 in [A, B, C] gives [B, C, A] both
// times.
void Transform::setSiblingIndex(std::size_t index) {
    if (!m_parent) {
        m_owner->world().setRootIndex(*m_owner, index);
        return;
    }
    auto& siblings = m_parent->m_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    index = std::min(index, siblings.size());
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), this);
}

// Takes the first child matching each step and does not go back to try a later sibling of the same
// name. An empty path returns this transform.
Transform* Transform::find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (Transform* c : current->m_children) {
            if (c->object().name() == name) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

// A transform counts as its own child here, so World::reparent also refuses to parent an object to
// itself.
bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &ancestor) return true;
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return t;
}

}  // namespace engine
