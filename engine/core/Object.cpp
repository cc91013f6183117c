/*
 * Builds an object's path, changes its active flag, and adds or finds its components. Changes that
 * concern the World are passed on to it: setActive asks it to update activation, and attach
 * registers the new component with it.
 */
#include "engine/core/Object.h"

#include "engine/core/World.h"

namespace engine {

Object::Object(World& world, std::string name) : m_world(&world), m_name(std::move(name)), m_transform(*this) {}

Object::~Object() = default;

void Object::setActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    if (!m_dying) m_world->updateActivation(*this);
}

std::string Object::path() const {
    std::string out;
    pathInto(out);
    return out;
}

void Object::pathInto(std::string& out) const {
    std::size_t length = m_name.size();
    for (const Transform* t = m_transform.parent(); t; t = t->parent()) length += t->object().name().size() + 1;
    // For "Root/Child/Leaf" the length is 4 + 6 + 5 = 15: Leaf goes to position 11, Child to 5 and
    // Root to 0, with slashes at 10 and 4.
    out.resize(length);
    // Written from the end: this object's name last, its root's first.
    std::size_t end = length;
    for (const Object* o = this; o; o = o->m_transform.parent() ? &o->m_transform.parent()->object() : nullptr) {
        const std::string& name = o->m_name;
        end -= name.size();
        name.copy(out.data() + end, name.size());
        if (end > 0) out[--end] = '/';
    }
}

Object& Object::requireChild(std::size_t index) const {
    if (Transform* child = m_transform.child(index)) return child->object();
    throw MissingReference(nullptr, "\"" + path() + "\" has no child " + std::to_string(index));
}

Component& Object::attach(std::unique_ptr<Component> component, const TypeInfo* type) {
    m_world->noteStructureChange();
    Component& c = *component;
    m_components.push_back(std::move(component));
    // Without a TypeInfo from the caller, typeid(c) looks it up by the component's dynamic type.
    m_world->registerComponent(c, *this, type ? type : &TypeRegistry::infoFor(typeid(c)));
    return c;
}

Component& Object::addComponent(const TypeInfo& type) { return attach(type.create(), &type); }

Component* Object::getComponent(std::string_view typeName) const {
    const TypeInfo* wanted = TypeRegistry::find(typeName);
    for (auto& c : m_components) {
        if (c->isDestroyed()) continue;
        // A registered name also matches components of derived types; an unregistered one needs
        // the exact type name. The first match in the order of attaching wins.
        if (wanted ? c->type().isA(*wanted) : c->typeName() == typeName) return c.get();
    }
    return nullptr;
}

}  // namespace engine
