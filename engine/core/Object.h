#pragma once
// A scene object: a name, a tag, its own active flag, a transform and an
// ordered list of components. Objects are created and destroyed through the
// World, which owns them; everyone else holds an ObjectRef.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

namespace engine {

class Component;
class World;
struct TypeInfo;

class Object {
public:
    Object(World& world, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    World& world() const { return *m_world; }
    ObjectRef ref() const { return ObjectRef(m_slotIndex, m_generation); }

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    bool compareTag(std::string_view tag) const { return m_tag == tag; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void setActive(bool active);

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }

    // "Root/Child/Leaf" from the top of its hierarchy.
    std::string path() const;
    // The same into a string the caller keeps (its capacity reused: no allocation once it is long enough).
    void pathInto(std::string& out) const;
    // The child at `index`, or a missing-reference error naming this object and the index.
    Object& requireChild(std::size_t index) const;
    bool isDestroyed() const { return m_destroyQueued; }

    template <class T, class... Args>
    T& addComponent(Args&&... args);
    Component& addComponent(const TypeInfo& type);
    template <class T>
    T* getComponent() const;
    // The component of type T, or a missing-reference error naming this object
    // and the type it lacked (caught and logged at the callback boundary).
    template <class T>
    T& require() const;
    template <class T>
    std::vector<T*> getComponents() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    Component* getComponent(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

private:
    friend class World;
    Component& attach(std::unique_ptr<Component> component, const TypeInfo* type);
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    World* m_world;
    std::string m_name;
    std::string m_tag = "Untagged";
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_destroyQueued = false;
    bool m_dying = false;  // its destroy hooks have run; freed at the end of the frame
    bool m_keepAcrossLoads = false;
    bool m_inWorld = false;  // part of the hierarchy (loaded scenes keep objects detached until built)
    std::uint32_t m_slotIndex = 0;
    std::uint32_t m_generation = 0;
    Transform m_transform;
    std::vector<std::unique_ptr<Component>> m_components;
};

}  // namespace engine

#include "engine/core/Component.h"

namespace engine {

template <class T, class... Args>
T& Object::addComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& result = *component;
    attach(std::move(component), TypeRegistry::find(typeid(T)));
    return result;
}

template <class T>
T* Object::getComponent() const {
    for (auto& c : m_components)
        if (!c->isDestroyed())
            if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
    return nullptr;
}

template <class T>
T& Object::require() const {
    if (T* found = getComponent<T>()) return *found;
    handles::throwLacking(nullptr, *this, typeid(T));
}

template <class T>
T& Component::require() const {
    return m_object->require<T>();
}

template <class C>
C& ObjectRef::require() const {
    Object& target = deref();
    if (C* found = target.getComponent<C>()) return *found;
    handles::throwLacking(this, target, typeid(C));
}

template <class T>
template <class C>
C& Ref<T>::require() const {
    Object& target = static_cast<const Component&>(deref()).object();
    if (C* found = target.getComponent<C>()) return *found;
    handles::throwLacking(this, target, typeid(C));
}

template <class T>
std::vector<T*> Object::getComponents() const {
    std::vector<T*> out;
    for (auto& c : m_components)
        if (!c->isDestroyed())
            if (auto* typed = dynamic_cast<T*>(c.get())) out.push_back(typed);
    return out;
}

template <class T>
void Object::collectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !m_activeInHierarchy) return;
    for (auto& c : m_components) {
        if (c->isDestroyed()) continue;
        if (auto* typed = dynamic_cast<T*>(c.get())) {
            out.push_back(typed);
            if (firstOnly) return;
        }
    }
    for (Transform* child : m_transform.children()) {
        child->object().collectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* Object::getComponentInChildren(bool includeInactive) const {
    // Depth first, this object before its children, like collectInChildren; no list, so no allocation.
    if (!includeInactive && !m_activeInHierarchy) return nullptr;
    for (auto& c : m_components)
        if (!c->isDestroyed())
            if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
    for (Transform* child : m_transform.children())
        if (T* found = child->object().template getComponentInChildren<T>(includeInactive)) return found;
    return nullptr;
}

template <class T>
std::vector<T*> Object::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    collectInChildren(out, includeInactive, false);
    return out;
}

template <class T>
T* Object::getComponentInParent() const {
    for (const Transform* t = &m_transform; t; t = t->parent())
        if (T* found = t->object().getComponent<T>()) return found;
    return nullptr;
}

}  // namespace engine
