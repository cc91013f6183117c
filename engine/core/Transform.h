#pragma once
// Position, rotation and scale of an object relative to its parent, and the
// ordered list of its children. +Z is forward, +Y up, +X right; rotations
// are quaternions, and euler angles are degrees applied Z, then X, then Y.

#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/ext/quaternion_common.hpp>
#include <glm/ext/quaternion_float.hpp>

namespace engine {

class Object;

class Transform {
public:
    explicit Transform(Object& owner) : m_owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Object& object() const { return *m_owner; }

    // Local space.
    const glm::vec3& localPosition() const { return m_localPosition; }
    const glm::quat& localRotation() const { return m_localRotation; }
    const glm::vec3& localScale() const { return m_localScale; }
    void setLocalPosition(const glm::vec3& position) { m_localPosition = position; }
    void setLocalRotation(const glm::quat& rotation) { m_localRotation = glm::normalize(rotation); }
    void setLocalScale(const glm::vec3& scale) { m_localScale = scale; }
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(const glm::vec3& degrees);

    // World space, computed through the parents.
    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    // A root's world position and rotation are its local ones: read inline, as
    // per-frame components read them for every object.
    glm::vec3 position() const { return m_parent ? parentedPosition() : m_localPosition; }
    glm::quat rotation() const { return m_parent ? parentedRotation() : m_localRotation; }
    glm::vec3 lossyScale() const;
    glm::vec3 eulerAngles() const;
    void setPosition(const glm::vec3& position);
    void setRotation(const glm::quat& rotation);
    void setEulerAngles(const glm::vec3& degrees);

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 transformDirection(const glm::vec3& local) const { return rotation() * local; }
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 inverseTransformDirection(const glm::vec3& world) const {
        return glm::inverse(rotation()) * world;
    }

    void translate(const glm::vec3& worldOffset) {
        if (m_parent) setPosition(position() + worldOffset);
        else m_localPosition += worldOffset;
    }
    void rotate(const glm::vec3& localEulerDegrees);
    // Turns the object so that forward points at the target; a target at the
    // object's own position leaves the rotation as it is.
    void lookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

    // Hierarchy. Reparenting goes through the world, which keeps activation right.
    Transform* parent() const { return m_parent; }
    const std::vector<Transform*>& children() const { return m_children; }
    std::size_t childCount() const { return m_children.size(); }
    Transform* child(std::size_t index) const { return index < m_children.size() ? m_children[index] : nullptr; }
    void setParent(Transform* parent, bool worldPositionStays = true);
    std::size_t siblingIndex() const;
    void setSiblingIndex(std::size_t index);
    // A child path such as "Panel/Button" below this transform; inactive objects are found too.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform& ancestor) const;
    Transform* root();

    static glm::quat eulerToQuat(const glm::vec3& degrees);
    static glm::vec3 quatToEuler(const glm::quat& rotation);

private:
    friend class World;
    glm::vec3 parentedPosition() const;
    glm::quat parentedRotation() const;
    Object* m_owner;
    glm::vec3 m_localPosition{0.0f};
    glm::quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_localScale{1.0f};
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
};

}  // namespace engine
