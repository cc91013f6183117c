#pragma once
// The base of everything that behaves. The world calls the hooks below in
// the order docs/lifecycle.md lists; a derived class overrides the ones it
// needs (they are public so the registration block can tell which ones a
// class overrides and put it only on the lists it needs).

#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"

namespace engine {

class Object;
class Transform;
class World;
struct Contact;      // engine/physics
struct Collision;    // engine/physics
struct Collision2D;  // engine/physics (interface rectangles)
struct PointerEvent; // engine/ui

class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Object& object() const { return *m_object; }
    Transform& transform() const;
    World& world() const { return *m_world; }
    const TypeInfo& type() const { return *m_type; }
    const std::string& typeName() const { return m_type->name; }

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return m_destroyQueued; }

    template <class T>
    T* getComponent() const;
    // The component of type T on this object, or a missing-reference error that
    // names the object and the type (caught at the callback boundary).
    template <class T>
    T& require() const;  // defined in Object.h

    // Delayed calls on game time. By name they go through the registration
    // block; an unknown name is a logged error. They survive deactivation and
    // are dropped when the component is destroyed.
    void invoke(std::string_view method, float delaySeconds);
    template <class T>
    void invoke(void (T::*method)(), float delaySeconds) {
        invokeMember(static_cast<void (Component::*)()>(method), delaySeconds);
    }
    void cancelInvoke();
    void cancelInvoke(std::string_view method);
    bool isInvoking() const;
    bool isInvoking(std::string_view method) const;

    // Routines run until they end, the owner's object is deactivated or destroyed, or they are stopped.
    RoutineRef startRoutine(Routine routine);
    void stopRoutine(RoutineRef routine);
    void stopAllRoutines();

    // Lifecycle hooks.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    virtual void onFixedUpdate() {}
    virtual void onUpdate() {}
    virtual void onLateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // Physics events (both sides of a pair receive them).
    virtual void onTriggerEnter(const Contact&) {}
    virtual void onTriggerStay(const Contact&) {}
    virtual void onTriggerExit(const Contact&) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    virtual void onCollisionEnter2D(const Collision2D&) {}
    // Pointer events routed to this object's interface element (hold buttons, drag handles).
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onPointerClick(const PointerEvent&) {}
    virtual void onPointerDrag(const PointerEvent&) {}
    // The app went to the background (true) or came back (false); it gained or lost focus.
    virtual void onApplicationPause(bool /*paused*/) {}
    virtual void onApplicationFocus(bool /*focused*/) {}

    std::uint32_t slotIndex() const { return m_slotIndex; }
    std::uint32_t generation() const { return m_generation; }
    std::uint64_t sequence() const { return m_sequence; }

private:
    friend class World;
    friend class Object;
    void invokeMember(void (Component::*method)(), float delaySeconds);

    World* m_world = nullptr;
    Object* m_object = nullptr;
    const TypeInfo* m_type = nullptr;
    std::uint32_t m_slotIndex = 0;
    std::uint32_t m_generation = 0;
    std::uint64_t m_sequence = 0;  // creation order: the scene order tie-break
    bool m_enabled = true;
    bool m_created = false;      // the create hook has run
    bool m_hookEnabled = false;  // the enable hook has run without a disable hook after it
    bool m_started = false;
    bool m_startQueued = false;
    bool m_live = false;    // should get frame steps (enabled in an active object, started)
    bool m_listed = false;  // on the frame lists, or waiting to be merged into them
    bool m_destroyQueued = false;
    std::uint32_t m_routineCount = 0;
};

template <class T>
void Ref<T>::assign(const T* component) {
    if (!component) return;
    const Component* base = component;
    m_index = base->slotIndex();
    m_generation = base->generation();
}

}  // namespace engine
