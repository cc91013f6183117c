#pragma once
// The world owns the frame loop, the clock, the scheduler of delayed calls
// and routines, the objects of the loaded scene and those kept across scene
// loads, the input state, the settings store, the engine systems and the
// services. docs/lifecycle.md lists the frame order this class keeps.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <queue>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/assets/AssetRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {

class SettingsStore;
class SceneLoadOperation;
struct SceneBuild;
struct ParsedFile;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world handles resolve against: the most recently created one still alive.
    static World* current();

    // --- Frame ---------------------------------------------------------------
    // Advances one frame by `frameSeconds` of real time (scaled by the time scale for game time).
    void step(double frameSeconds);
    Time& time() { return m_time; }
    const Time& time() const { return m_time; }
    Input& input() { return m_input; }
    void addInputSource(std::shared_ptr<InputSource> source);
    void removeInputSource(const std::shared_ptr<InputSource>& source);

    void addSystem(std::unique_ptr<EngineSystem> system);
    template <class T>
    T* system() const {
        for (auto& s : m_systems)
            if (auto* typed = dynamic_cast<T*>(s.get())) return typed;
        return nullptr;
    }

    // Services by type (ads, analytics, device). Registered once by the app.
    template <class T>
    void setService(std::shared_ptr<T> service) {
        m_services[typeid(T)] = std::move(service);
    }
    template <class T>
    T* service() const {
        auto it = m_services.find(typeid(T));
        return it == m_services.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    SettingsStore& settings() { return *m_settings; }
    void setSettings(std::unique_ptr<SettingsStore> store);
    AssetRegistry& assets() { return *m_assets; }

    void requestQuit() { m_quitRequested = true; }
    bool quitRequested() const { return m_quitRequested; }

    // --- Objects -------------------------------------------------------------
    // A new object, active, at the end of the roots or of the parent's children.
    Object& createObject(std::string name, Object* parent = nullptr);
    // An object outside the hierarchy that stays inert until attached (the loader builds scenes this way).
    Object& createDetachedObject(std::string name);
    void attach(Object& object, Object* parent);
    // Frees a detached object and its children without running any hook (a failed load).
    void discardDetached(Object& object);
    void reparent(Object& object, Object* parent, bool worldPositionStays);

    // Destroyed at the end of this frame, or after `delaySeconds` of game time.
    void destroy(Object& object, float delaySeconds = 0.0f);
    void destroy(Component& component);
    // Keeps a root object (and its children) alive across scene loads.
    void keepAcrossLoads(Object& object);
    bool isKeptAcrossLoads(const Object& object) const { return object.m_keepAcrossLoads; }

    const std::vector<Object*>& roots() const { return m_roots; }
    std::size_t rootIndex(const Object& object) const;
    void setRootIndex(Object& object, std::size_t index);
    // The first active object with this name, or with this tag, in hierarchy order.
    Object* find(std::string_view name) const;
    Object* findWithTag(std::string_view tag) const;
    std::vector<Object*> findAllWithTag(std::string_view tag) const;
    // "Root/Child/Leaf" from a root; inactive objects are found too.
    Object* findByPath(std::string_view path) const;
    template <class T>
    T* findComponent(bool includeInactive = false) const {
        for (Object* root : m_roots)
            if (T* c = root->getComponentInChildren<T>(includeInactive)) return c;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Object* root : m_roots) {
            auto found = root->getComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), found.begin(), found.end());
        }
        return out;
    }

    // A copy of an object and its children; handles inside the copy point into the copy.
    Object* clone(Object& original, Object* parent = nullptr);
    // An instance of a template file (assets/templates/PATH.json); null with a logged error on failure.
    Object* instantiate(const std::string& templatePath, Object* parent = nullptr);

    // --- Scenes --------------------------------------------------------------
    // Loaded at the end of the frame. A name that is not a plain identifier is refused.
    bool loadScene(std::string_view name);
    // Loaded over several frames with progress 0..1; null when the name is refused.
    std::shared_ptr<SceneLoadOperation> loadSceneAsync(std::string_view name);
    // Loads a scene now, outside the frame (start-up, tests). Errors are logged; false when it failed.
    bool loadSceneNow(std::string_view name);
    const std::string& sceneName() const { return m_sceneName; }
    static bool isPlainIdentifier(std::string_view name);

    // --- Delayed calls and routines (used through Component) ----------------
    void invoke(Component& component, std::string_view method, float delaySeconds);
    void invoke(Component& component, void (Component::*method)(), float delaySeconds);
    void cancelInvoke(Component& component, std::string_view method);  // empty name: all
    bool isInvoking(const Component& component, std::string_view method) const;
    std::size_t pendingDelayedCalls() const;
    RoutineRef startRoutine(Component& owner, Routine routine);
    void stopRoutine(RoutineRef routine);
    void stopRoutines(Component& owner);
    std::size_t runningRoutines() const { return m_liveRoutines; }

    // Runs a callback of `component` with the error boundary: a missing
    // reference or any other error is logged with the component, its object
    // and the field, and the frame carries on.
    template <class F>
    void guarded(Component* component, const char* hook, F&& callback) {
        guarded(component, hook, nullptr, std::forward<F>(callback));
    }
    // The same for a listener that `component` registered on an event of
    // `source` (a button's click): the report names the listening component
    // first, then the event it was listening to.
    template <class F>
    void guarded(Component* component, const char* hook, const Component* source, F&& callback) {
        Component* previous = m_currentComponent;
        m_currentComponent = component;
        try {
            callback();
        } catch (const MissingReference& e) {
            reportMissingReference(component, hook, source, e);
        } catch (const std::exception& e) {
            reportError(component, hook, source, e.what());
        } catch (...) {
            reportError(component, hook, source, "an unknown error");
        }
        m_currentComponent = previous;
    }
    Component* currentComponent() const { return m_currentComponent; }

    // Object and component slots, for handle resolution.
    Object* objectAt(std::uint32_t index, std::uint32_t generation) const {
        return index < m_objectSlots.size() && m_objectSlots[index].generation == generation
                   ? m_objectSlots[index].object
                   : nullptr;
    }
    Component* componentAt(std::uint32_t index, std::uint32_t generation) const {
        return index < m_componentSlots.size() && m_componentSlots[index].generation == generation
                   ? m_componentSlots[index].component
                   : nullptr;
    }
    std::size_t objectCount() const { return m_objectCount; }
    // Goes up whenever objects or components come or go, an object is
    // reparented or switched on or off: what a component found by searching
    // its object or children holds while this stays the same.
    std::uint64_t structureEpoch() const { return m_structureEpoch; }
    void noteStructureChange() { ++m_structureEpoch; }

    // Routine plumbing for the awaiters in Routine.h.
    void scheduleRoutineWait(Routine::Handle handle, float seconds, bool endOfFrame);

private:
    friend class Object;
    friend class Component;
    friend class SceneLoadOperation;
    friend class SceneLoader;

    struct ObjectSlot {
        std::uint32_t generation = 0;
        Object* object = nullptr;
    };
    struct ComponentSlot {
        std::uint32_t generation = 0;
        Component* component = nullptr;
    };
    struct RoutineSlot {
        std::uint32_t generation = 0;
        Routine::Handle handle;
        Component* owner = nullptr;
        bool running = false;
        bool stopRequested = false;
    };
    enum class ItemKind : std::uint8_t { MethodByName, Member, RoutineStep, DestroyObject };
    // A method called by its name: which one, and the type it was found on.
    struct NamedMethod {
        const MethodInfo* method;
        const TypeInfo* declaredBy;
    };
    // Kept small: the schedule is a binary heap that moves these around.
    struct ScheduledItem {
        double due;
        std::uint64_t sequence;
        std::uint64_t minimumFrame;
        std::uint32_t index;  // component, object or routine slot
        std::uint32_t generation;
        ItemKind kind;
        bool cancelled;
        // The type is declared outside the union: one declared inside an anonymous union is a compiler extension.
        union {
            NamedMethod byName;
            void (Component::*member)();
        };
    };
    struct LaterFirst {
        bool operator()(const ScheduledItem& a, const ScheduledItem& b) const {
            return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
        }
    };
    // A priority queue whose container we can scan to cancel or query.
    struct Schedule : std::priority_queue<ScheduledItem, std::vector<ScheduledItem>, LaterFirst> {
        std::vector<ScheduledItem>& items() { return c; }
        const std::vector<ScheduledItem>& items() const { return c; }
    };

    static std::uint32_t nextGeneration();
    void registerComponent(Component& component, Object& owner, const TypeInfo* type);
    void onComponentEnabledChanged(Component& component, bool enabled);

    void activateTree(Object& object);
    void deactivateTree(Object& object);
    void updateActivation(Object& object);
    void enableComponent(Component& component);
    void disableComponent(Component& component);
    void makeLive(Component& component);

    void runPendingStarts();
    void mergeLiveLists();
    void compactLiveLists();
    void runFixedSteps();
    template <class Hook>
    void runList(std::vector<Component*>& list, const char* hookName, Hook hook);
    void runScheduled();
    void runEndOfFrame();
    void processDestruction();
    void processDestructionQueued();
    void destroyNow(Object& object);
    void collectTree(Object& object, std::vector<Object*>& out);
    void releaseDying(std::vector<Component*>& lone);
    void applySceneLoad();
    void replaceScene(SceneBuild& build);
    void unloadScene();
    void push(ScheduledItem item);
    void schedule(double due, std::uint64_t minimumFrame, ItemKind kind, std::uint32_t index, std::uint32_t generation,
                  const MethodInfo* method = nullptr, const TypeInfo* declaredBy = nullptr,
                  void (Component::*member)() = nullptr);

    bool resumeRoutine(std::uint32_t slot, std::uint32_t generation);
    void finishRoutine(std::uint32_t slot);

    void reportMissingReference(Component* component, const char* hook, const Component* source,
                                const MissingReference& error);
    void reportError(Component* component, const char* hook, const Component* source, const std::string& what);

    World* m_previousCurrent = nullptr;
    Time m_time;
    Input m_input;
    std::vector<std::shared_ptr<InputSource>> m_inputSources;
    std::vector<std::unique_ptr<EngineSystem>> m_systems;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_services;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<AssetRegistry> m_assets;
    bool m_quitRequested = false;

    std::vector<ObjectSlot> m_objectSlots;
    std::vector<std::uint32_t> m_freeObjectSlots;
    std::vector<ComponentSlot> m_componentSlots;
    std::vector<std::uint32_t> m_freeComponentSlots;
    std::vector<Object*> m_roots;
    std::uint64_t m_structureEpoch = 0;
    std::size_t m_objectCount = 0;
    std::uint64_t m_componentSequence = 0;

    std::vector<Component*> m_pendingStarts;
    std::vector<Component*> m_startBatch;
    std::vector<Component*> m_pendingLive;
    std::vector<Component*> m_fixedList;
    std::vector<Component*> m_updateList;
    std::vector<Component*> m_lateList;
    bool m_listsDirty = false;

    Schedule m_schedule;
    std::vector<ScheduledItem> m_deferred;
    std::uint64_t m_scheduleSequence = 0;
    std::vector<RoutineSlot> m_routineSlots;
    std::vector<std::uint32_t> m_freeRoutineSlots;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_endOfFrame;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_endOfFrameRunning;
    std::size_t m_liveRoutines = 0;

    std::vector<ObjectRef> m_destroyQueue;
    std::vector<Component*> m_componentDestroyQueue;
    std::vector<Object*> m_dyingObjects;
    Component* m_currentComponent = nullptr;

    std::string m_sceneName;
    std::string m_requestedScene;
    std::shared_ptr<SceneLoadOperation> m_asyncLoad;
};

// Progress of an asynchronous scene load; the new scene replaces the old one
// at the end of the frame in which the operation completes.
class SceneLoadOperation {
public:
    explicit SceneLoadOperation(std::string sceneName);
    ~SceneLoadOperation();
    float progress() const { return m_progress; }
    bool isDone() const { return m_done; }
    bool failed() const { return m_failed; }
    const std::string& sceneName() const { return m_sceneName; }

private:
    friend class World;
    std::string m_sceneName;
    int m_stage = 0;
    float m_progress = 0.0f;
    bool m_done = false;
    bool m_failed = false;
    std::unique_ptr<SceneBuild> m_build;
    std::unique_ptr<ParsedFile> m_parsed;  // between the parse and the build stage
};

template <class T>
T* Component::getComponent() const {
    return m_object->getComponent<T>();
}

}  // namespace engine
