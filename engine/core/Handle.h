#pragma once
// Generational handles: the only way components keep hold of objects and
// other components. A handle whose target is gone reads as unset; using an
// unset handle raises MissingReference, which the world catches at the
// callback boundary and reports with the component and the field.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>

namespace engine {

class Object;
class Component;

class MissingReference : public std::runtime_error {
public:
    MissingReference(const void* handleAddress, const std::string& what)
        : std::runtime_error(what), m_handleAddress(handleAddress) {}
    // The reference is set, but its object lacks a component the caller required.
    MissingReference(const void* handleAddress, const std::string& what, std::string objectPath,
                     std::string lackedComponent)
        : std::runtime_error(what),
          m_handleAddress(handleAddress),
          m_objectPath(std::move(objectPath)),
          m_lackedComponent(std::move(lackedComponent)) {}
    // Address of the handle that was used; lets the world name the field it belongs to.
    const void* handleAddress() const { return m_handleAddress; }
    // Empty when the reference itself was unset.
    const std::string& objectPath() const { return m_objectPath; }
    const std::string& lackedComponent() const { return m_lackedComponent; }

private:
    const void* m_handleAddress;
    std::string m_objectPath;
    std::string m_lackedComponent;
};

namespace handles {
Object* resolveObject(std::uint32_t index, std::uint32_t generation);
Component* resolveComponent(std::uint32_t index, std::uint32_t generation);
[[noreturn]] void throwMissing(const void* handle, const char* kind);
// `object` has no component of `type`; `handle` is the reference it was reached through, or null.
[[noreturn]] void throwLacking(const void* handle, const Object& object, const std::type_info& type);
}  // namespace handles

class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(std::nullptr_t) {}
    ObjectRef(const Object* object);  // NOLINT: a pointer converts to a handle freely
    ObjectRef(std::uint32_t index, std::uint32_t generation) : m_index(index), m_generation(generation) {}

    Object* get() const { return m_generation ? handles::resolveObject(m_index, m_generation) : nullptr; }
    Object* operator->() const { return &deref(); }
    // The object's component of type C; a missing-reference error naming this
    // reference's field when the reference is unset or the object has none.
    template <class C>
    C& require() const;  // defined in Object.h
    Object& operator*() const { return deref(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const ObjectRef& other) const {
        return m_index == other.m_index && m_generation == other.m_generation;
    }
    bool operator==(const Object* object) const { return get() == object && (object || !get()); }
    void reset() { *this = ObjectRef(); }

    std::uint32_t index() const { return m_index; }
    std::uint32_t generation() const { return m_generation; }
    bool everSet() const { return m_generation != 0; }

private:
    Object& deref() const {
        Object* object = get();
        if (!object) handles::throwMissing(this, "object");
        return *object;
    }
    std::uint32_t m_index = 0;
    std::uint32_t m_generation = 0;
};

// A handle to a component of type T (or a class derived from it).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* component) { assign(component); }  // NOLINT: a pointer converts to a handle freely

    T* get() const {
        if (!m_generation) return nullptr;
        return static_cast<T*>(handles::resolveComponent(m_index, m_generation));
    }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }
    // A component of type C on the referenced component's object, checked as ObjectRef::require is.
    template <class C>
    C& require() const;  // defined in Object.h
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const Ref& other) const { return m_index == other.m_index && m_generation == other.m_generation; }
    void reset() { *this = Ref(); }

    std::uint32_t index() const { return m_index; }
    std::uint32_t generation() const { return m_generation; }
    // Used by the loader and the cloner, which check the type themselves.
    void setRaw(std::uint32_t index, std::uint32_t generation) {
        m_index = index;
        m_generation = generation;
    }

private:
    void assign(const T* component);
    T& deref() const {
        T* component = get();
        if (!component) handles::throwMissing(this, "component");
        return *component;
    }
    std::uint32_t m_index = 0;
    std::uint32_t m_generation = 0;
};

}  // namespace engine
