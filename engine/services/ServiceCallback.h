#pragma once
// A callback a game component hands to a service. Services answer later (a
// load completes, a form is closed), so the callback remembers the component
// whose hook was running when the service took it: it is run behind that
// component's error boundary, and dropped if the component has been destroyed
// in the meantime, so a late answer never reaches a dead component.

#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/World.h"

namespace engine::services {

template <class... Args>
class Callback {
public:
    Callback() = default;
    Callback(std::nullptr_t) {}
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&, Args...> &&
                                                !std::is_same_v<std::decay_t<F>, Callback>>>
    Callback(F&& fn) : m_fn(std::forward<F>(fn)) {}  // NOLINT: lambdas convert freely

    explicit operator bool() const { return static_cast<bool>(m_fn); }

    // Takes the component whose hook is running as the owner, unless one is set already.
    void adoptOwner(const World& world) {
        if (!m_owned)
            if (Component* c = world.currentComponent()) setOwner(c);
    }
    void setOwner(const Component* owner) {
        m_owner = owner;
        m_owned = owner != nullptr;
    }
    bool owned() const { return m_owned; }
    Component* owner() const { return m_owner.get(); }

    // Runs the callback behind the world's error boundary. Returns false when
    // it was dropped because its owner is gone (or there is nothing to run).
    bool run(World& world, const char* hook, Args... args) const {
        if (!m_fn) return false;
        Component* owner = nullptr;
        if (m_owned) {
            owner = m_owner.get();
            if (!owner) return false;
        }
        world.guarded(owner, hook, [&] { m_fn(args...); });
        return true;
    }

private:
    std::function<void(Args...)> m_fn;
    Ref<Component> m_owner;
    bool m_owned = false;
};

// A listener object a service keeps (the second network's listeners). A
// listener that is a component is held by handle and reached through the
// error boundary; any other listener must outlive the calls made to it.
template <class L>
class ListenerRef {
public:
    ListenerRef() = default;
    explicit ListenerRef(L* listener) {
        if (!listener) return;
        m_set = true;
        if (auto* component = dynamic_cast<Component*>(listener)) m_component = component;
        else m_plain = listener;
    }
    explicit operator bool() const { return m_set; }

    // Calls `fn(listener)` behind the error boundary; false when there is no live listener.
    template <class F>
    bool run(World& world, const char* hook, F&& fn) const {
        if (!m_set) return false;
        if (m_plain) {
            world.guarded(nullptr, hook, [&] { fn(*m_plain); });
            return true;
        }
        Component* component = m_component.get();
        L* listener = component ? dynamic_cast<L*>(component) : nullptr;
        if (!listener) return false;
        world.guarded(component, hook, [&] { fn(*listener); });
        return true;
    }

private:
    bool m_set = false;
    L* m_plain = nullptr;
    Ref<Component> m_component;
};

}  // namespace engine::services
