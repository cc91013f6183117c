#pragma once
// A listener list of an interface element: a button's click, a slider's
// value change, a hold button's press and release. It holds two kinds of
// listeners, called in this order:
//   - scene-bound ones, authored in the scene file as method bindings
//     ([{"target": "@menu:Menu", "method": "Open", "arg": 2}]), kept when the
//     element is cloned;
//   - listeners added by code (addListener), which a clone does not copy.
//     A code listener may be added on behalf of a component: an error inside
//     it is reported as that component's, and it is no longer called once the
//     component is destroyed.
//
//   ActionButton->OnClick.addListener(*this, [self = Ref<Checkpoint>(this)] { self->Task(); });
// removeAllListeners() drops the ones added by code; the scene-bound ones
// stay until clearSceneListeners(). Every listener runs inside the world's
// error boundary, so one that fails does not stop the others.
//
// For value events (a float or a string), a scene-bound method that takes
// that kind of argument receives the new value instead of its authored one.

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MethodBinding.h"
#include "engine/core/World.h"

namespace engine {

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;
    using BindingList = std::vector<MethodBinding>;
    using ListenerId = std::uint64_t;

    UiEvent() = default;
    // Copies carry the scene-bound listeners only: code listeners capture
    // handles into the original and would act on it, not on the copy.
    UiEvent(const UiEvent& other) : m_bound(other.m_bound) {}
    UiEvent& operator=(const UiEvent& other) {
        m_bound = other.m_bound;
        return *this;
    }

    ListenerId addListener(Listener listener) {
        const ListenerId id = ++m_nextId;
        m_listeners.push_back({id, std::move(listener), {}, false});
        return id;
    }
    ListenerId addListener(const Component& owner, Listener listener) {
        dropListenersOfGoneOwners();
        const ListenerId id = ++m_nextId;
        m_listeners.push_back({id, std::move(listener), Ref<Component>(&owner), true});
        return id;
    }
    // False when no listener has that id (already removed, or never added here).
    bool removeListener(ListenerId id) {
        for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
            if (it->id == id) {
                m_listeners.erase(it);
                return true;
            }
        }
        return false;
    }
    void removeAllListeners() { m_listeners.clear(); }
    bool hasListener(ListenerId id) const {
        for (const auto& entry : m_listeners)
            if (entry.id == id) return entry.callable();
        return false;
    }

    std::vector<MethodBinding>& sceneListeners() { return m_bound; }
    const std::vector<MethodBinding>& sceneListeners() const { return m_bound; }
    void addSceneListener(MethodBinding binding) { m_bound.push_back(std::move(binding)); }
    void clearSceneListeners() { m_bound.clear(); }

    // Listeners whose owner is gone are not counted: they will never be called again.
    std::size_t codeListenerCount() const {
        std::size_t count = 0;
        for (const auto& entry : m_listeners) count += entry.callable() ? 1 : 0;
        return count;
    }
    std::size_t listenerCount() const { return codeListenerCount() + m_bound.size(); }

    // Calls every listener. `owner` and `hook` name the element in error reports.
    // Listeners added or removed while it runs take effect from the next call.
    void invoke(Component* owner, const char* hook, Args... args) const {
        const auto bound = m_bound;
        const auto listeners = m_listeners;
        for (const MethodBinding& binding : bound) invokeBound(binding, args...);
        for (const auto& entry : listeners) {
            if (!entry.listener) continue;
            if (entry.owned) {
                // Looked up at each call: an earlier listener may have destroyed the owner.
                Component* listening = entry.owner.get();
                if (!listening || listening->isDestroyed()) continue;
                listening->world().guarded(listening, hook, owner, [&] { entry.listener(args...); });
            } else if (owner) {
                owner->world().guarded(owner, hook, [&] { entry.listener(args...); });
            } else if (World* world = World::current()) {
                world->guarded(nullptr, hook, [&] { entry.listener(args...); });
            }
        }
    }

private:
    struct Entry {
        ListenerId id;
        Listener listener;
        Ref<Component> owner;  // the component it was added on behalf of
        bool owned;
        bool callable() const {
            if (!listener) return false;
            if (!owned) return true;
            const Component* listening = owner.get();
            return listening && !listening->isDestroyed();
        }
    };

    void dropListenersOfGoneOwners() {
        std::erase_if(m_listeners, [](const Entry& entry) { return entry.owned && !entry.owner.get(); });
    }

    static void invokeBound(const MethodBinding& binding) { binding.invoke(); }
    template <class A>
    static void invokeBound(const MethodBinding& binding, const A& value) {
        if constexpr (std::is_convertible_v<A, float> && std::is_arithmetic_v<A>) {
            if (binding.arg.kind == ArgKind::Float) {
                MethodBinding withValue = binding;
                withValue.arg.floatValue = static_cast<float>(value);
                withValue.invoke();
                return;
            }
        } else if constexpr (std::is_convertible_v<A, std::string>) {
            if (binding.arg.kind == ArgKind::String) {
                MethodBinding withValue = binding;
                withValue.arg.stringValue = value;
                withValue.invoke();
                return;
            }
        }
        binding.invoke();
    }

    std::vector<MethodBinding> m_bound;
    std::vector<Entry> m_listeners;
    ListenerId m_nextId = 0;

    template <class T, class Enable>
    friend struct FieldCodec;
};

// In scene files a listener list is written as a list of method bindings.
// The list's codec comes from FieldCodecs.h, which only the .cpp files that
// register a UiEvent field include: naming the list through the event makes
// it a dependent name, looked up there rather than here.
template <class... Args>
struct FieldCodec<UiEvent<Args...>> {
    using List = typename UiEvent<Args...>::BindingList;
    static std::string kind() { return FieldCodec<List>::kind(); }
    static bool read(const nlohmann::json& j, UiEvent<Args...>& out, FieldReader& r) {
        return FieldCodec<List>::read(j, out.m_bound, r);
    }
    static void remap(UiEvent<Args...>& event, const HandleRemap& m) { FieldCodec<List>::remap(event.m_bound, m); }
    static bool locate(const UiEvent<Args...>& event, const void* handle, std::string& where) {
        return FieldCodec<List>::locate(event.m_bound, handle, where);
    }
};

}  // namespace engine
