#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/assets/AssetRegistry.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/settings/SettingsStore.h"

namespace engine {

namespace {

World* g_current = nullptr;
std::uint32_t g_generation = 0;

// Delayed calls due within this much of the current time fire now: frame
// times are sums of floating-point steps, and a call due "at 2 s" must fire
// on the frame whose clock reads 2 s.
constexpr double kTimeEpsilon = 1e-7;

}  // namespace

namespace handles {
Object* resolveObject(std::uint32_t index, std::uint32_t generation) {
    return g_current ? g_current->objectAt(index, generation) : nullptr;
}
Component* resolveComponent(std::uint32_t index, std::uint32_t generation) {
    return g_current ? g_current->componentAt(index, generation) : nullptr;
}
void throwMissing(const void* handle, const char* kind) {
    throw MissingReference(handle, std::string("the ") + kind + " reference is not set");
}
void throwLacking(const void* handle, const Object& object, const std::type_info& type) {
    const std::string lacked = cppTypeLabel(type);
    throw MissingReference(handle, "\"" + object.path() + "\" has no " + lacked, object.path(), lacked);
}
}  // namespace handles

ObjectRef::ObjectRef(const Object* object) {
    if (object) *this = object->ref();
}

namespace routines {
void scheduleSeconds(Routine::Handle handle, float seconds) {
    handle.promise().world->scheduleRoutineWait(handle, seconds, false);
}
void scheduleNextFrame(Routine::Handle handle) { handle.promise().world->scheduleRoutineWait(handle, 0.0f, false); }
void scheduleEndOfFrame(Routine::Handle handle) { handle.promise().world->scheduleRoutineWait(handle, 0.0f, true); }
}  // namespace routines

void Time::setTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0.0f) {
        Log::warning("time scale " + std::to_string(scale) + " refused: it must be 0 or more");
        return;
    }
    m_timeScale = scale;
}

namespace {
std::vector<std::pair<int, SystemFactory>>& systemFactories() {
    static std::vector<std::pair<int, SystemFactory>> factories;
    return factories;
}
}  // namespace

bool registerSystem(int order, SystemFactory factory) {
    auto& factories = systemFactories();
    factories.emplace_back(order, factory);
    std::stable_sort(factories.begin(), factories.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return true;
}

World* World::current() { return g_current; }

std::uint32_t World::nextGeneration() {
    if (++g_generation == 0) ++g_generation;
    return g_generation;
}

World::World() : m_settings(std::make_unique<SettingsStore>()), m_assets(std::make_unique<AssetRegistry>()) {
    m_previousCurrent = g_current;
    g_current = this;
    m_deferred.reserve(64);
    m_endOfFrame.reserve(64);
    m_endOfFrameRunning.reserve(64);
    for (auto& [order, factory] : systemFactories())
        if (auto system = factory(*this)) m_systems.push_back(std::move(system));
}

World::~World() {
    // Quitting: every object gets its disable and destroy hooks, kept ones too.
    for (Object* root : std::vector<Object*>(m_roots)) destroy(*root);
    processDestruction();
    for (auto& slot : m_routineSlots)
        if (slot.generation && slot.handle) slot.handle.destroy();
    if (m_settings) m_settings->flush();
    m_systems.clear();
    m_services.clear();
    if (g_current == this) g_current = m_previousCurrent;
}

void World::setSettings(std::unique_ptr<SettingsStore> store) { m_settings = std::move(store); }

void World::addInputSource(std::shared_ptr<InputSource> source) { m_inputSources.push_back(std::move(source)); }

void World::removeInputSource(const std::shared_ptr<InputSource>& source) {
    m_inputSources.erase(std::remove(m_inputSources.begin(), m_inputSources.end(), source), m_inputSources.end());
}

void World::addSystem(std::unique_ptr<EngineSystem> system) { m_systems.push_back(std::move(system)); }

// ---------------------------------------------------------------------------
// Objects

Object& World::createDetachedObject(std::string name) {
    auto* object = new Object(*this, std::move(name));
    std::uint32_t index;
    if (!m_freeObjectSlots.empty()) {
        index = m_freeObjectSlots.back();
        m_freeObjectSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(m_objectSlots.size());
        m_objectSlots.emplace_back();
    }
    object->m_slotIndex = index;
    object->m_generation = nextGeneration();
    m_objectSlots[index] = {object->m_generation, object};
    ++m_objectCount;
    return *object;
}

Object& World::createObject(std::string name, Object* parent) {
    Object& object = createDetachedObject(std::move(name));
    attach(object, parent);
    return object;
}

void World::attach(Object& object, Object* parent) {
    ++m_structureEpoch;
    if (parent) {
        object.m_transform.m_parent = &parent->m_transform;
        parent->m_transform.m_children.push_back(&object.m_transform);
    } else {
        object.m_inWorld = true;
        m_roots.push_back(&object);
    }
    updateActivation(object);
}

void World::reparent(Object& object, Object* parent, bool worldPositionStays) {
    ++m_structureEpoch;
    Transform& t = object.m_transform;
    if (parent && parent->m_transform.isChildOf(t)) {
        Log::error("cannot parent \"" + object.path() + "\" under its own child \"" + parent->path() + "\"");
        return;
    }
    if ((parent ? &parent->m_transform : nullptr) == t.m_parent && (parent || object.m_inWorld)) return;
    const glm::vec3 position = t.position();
    const glm::quat rotation = t.rotation();
    const glm::vec3 scale = t.lossyScale();

    if (t.m_parent) {
        auto& siblings = t.m_parent->m_children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &t));
        t.m_parent = nullptr;
    } else if (object.m_inWorld) {
        m_roots.erase(std::find(m_roots.begin(), m_roots.end(), &object));
        object.m_inWorld = false;
    }
    if (parent) object.m_keepAcrossLoads = false;
    if (parent) {
        t.m_parent = &parent->m_transform;
        parent->m_transform.m_children.push_back(&t);
    } else {
        object.m_inWorld = true;
        m_roots.push_back(&object);
    }
    if (worldPositionStays) {
        t.setPosition(position);
        t.setRotation(rotation);
        const glm::vec3 parentScale = t.m_parent ? t.m_parent->lossyScale() : glm::vec3(1.0f);
        for (int i = 0; i < 3; ++i) t.m_localScale[i] = parentScale[i] != 0.0f ? scale[i] / parentScale[i] : scale[i];
    }
    updateActivation(object);
}

void World::discardDetached(Object& object) {
    std::vector<Object*> tree;
    collectTree(object, tree);
    if (object.m_transform.m_parent) {
        auto& siblings = object.m_transform.m_parent->m_children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &object.m_transform));
    }
    for (Object* o : tree) {
        for (auto& c : o->m_components) m_componentSlots[c->m_slotIndex] = {};
        for (auto& c : o->m_components) m_freeComponentSlots.push_back(c->m_slotIndex);
        m_objectSlots[o->m_slotIndex] = {};
        m_freeObjectSlots.push_back(o->m_slotIndex);
        --m_objectCount;
    }
    for (Object* o : tree) delete o;
}

void World::destroy(Object& object, float delaySeconds) {
    if (object.m_destroyQueued) return;
    if (delaySeconds > 0.0f) {
        schedule(m_time.m_time + delaySeconds, 0, ItemKind::DestroyObject, object.m_slotIndex, object.m_generation);
        return;
    }
    object.m_destroyQueued = true;
    ++m_structureEpoch;
    m_destroyQueue.push_back(object.ref());
}

void World::destroy(Component& component) {
    if (component.m_destroyQueued) return;
    component.m_destroyQueued = true;
    ++m_structureEpoch;
    m_componentDestroyQueue.push_back(&component);
}

void World::keepAcrossLoads(Object& object) {
    Object* root = &object;
    if (object.m_transform.m_parent) {
        root = &object.m_transform.root()->object();
        Log::warning("\"" + object.path() + "\" is not a root object; keeping its root \"" + root->name() +
                     "\" across scene loads");
    }
    root->m_keepAcrossLoads = true;
}

std::size_t World::rootIndex(const Object& object) const {
    auto it = std::find(m_roots.begin(), m_roots.end(), &object);
    return static_cast<std::size_t>(it - m_roots.begin());
}

void World::setRootIndex(Object& object, std::size_t index) {
    auto it = std::find(m_roots.begin(), m_roots.end(), &object);
    if (it == m_roots.end()) return;
    m_roots.erase(it);
    index = std::min(index, m_roots.size());
    m_roots.insert(m_roots.begin() + static_cast<std::ptrdiff_t>(index), &object);
}

namespace {
template <class Match>
Object* findFirst(Object& object, const Match& match) {
    if (!object.activeInHierarchy()) return nullptr;
    if (match(object)) return &object;
    for (Transform* child : object.transform().children())
        if (Object* found = findFirst(child->object(), match)) return found;
    return nullptr;
}
template <class Match>
void findEvery(Object& object, const Match& match, std::vector<Object*>& out) {
    if (!object.activeInHierarchy()) return;
    if (match(object)) out.push_back(&object);
    for (Transform* child : object.transform().children()) findEvery(child->object(), match, out);
}
}  // namespace

Object* World::find(std::string_view name) const {
    for (Object* root : m_roots)
        if (Object* found = findFirst(*root, [&](const Object& o) { return o.name() == name; })) return found;
    return nullptr;
}

Object* World::findWithTag(std::string_view tag) const {
    for (Object* root : m_roots)
        if (Object* found = findFirst(*root, [&](const Object& o) { return o.tag() == tag; })) return found;
    return nullptr;
}

std::vector<Object*> World::findAllWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    for (Object* root : m_roots) findEvery(*root, [&](const Object& o) { return o.tag() == tag; }, out);
    return out;
}

Object* World::findByPath(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (Object* root : m_roots) {
        if (root->name() != rootName) continue;
        if (slash == std::string_view::npos) return root;
        if (Transform* found = root->transform().find(path.substr(slash + 1))) return &found->object();
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Components and activation

void World::registerComponent(Component& component, Object& owner, const TypeInfo* type) {
    component.m_world = this;
    component.m_object = &owner;
    component.m_type = type;
    std::uint32_t index;
    if (!m_freeComponentSlots.empty()) {
        index = m_freeComponentSlots.back();
        m_freeComponentSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(m_componentSlots.size());
        m_componentSlots.emplace_back();
    }
    component.m_slotIndex = index;
    component.m_generation = nextGeneration();
    component.m_sequence = m_componentSequence++;
    m_componentSlots[index] = {component.m_generation, &component};
    // A component added to an active object is created at once, as if it had been there.
    if (owner.m_activeInHierarchy) {
        component.m_created = true;
        guarded(&component, "onCreate", [&] { component.onCreate(); });
        if (component.m_enabled && owner.m_activeInHierarchy) enableComponent(component);
    }
}

void World::onComponentEnabledChanged(Component& component, bool enabled) {
    if (!component.m_object->m_activeInHierarchy || component.m_destroyQueued) return;
    if (enabled) enableComponent(component);
    else disableComponent(component);
}

void World::updateActivation(Object& object) {
    ++m_structureEpoch;
    const Transform* parent = object.m_transform.m_parent;
    const bool active =
        object.m_activeSelf && !object.m_dying && (parent ? parent->object().m_activeInHierarchy : object.m_inWorld);
    if (active == object.m_activeInHierarchy) return;
    if (active) activateTree(object);
    else deactivateTree(object);
}

void World::activateTree(Object& object) {
    object.m_activeInHierarchy = true;
    // Index loops: hooks may add components or children while we walk.
    for (std::size_t i = 0; i < object.m_components.size(); ++i) {
        Component* c = object.m_components[i].get();
        if (c->m_destroyQueued) continue;
        if (!c->m_created) {
            c->m_created = true;
            guarded(c, "onCreate", [c] { c->onCreate(); });
        }
        if (!object.m_activeInHierarchy) return;  // a hook turned the object off again
        if (c->m_enabled) enableComponent(*c);
        if (!object.m_activeInHierarchy) return;
    }
    for (std::size_t i = 0; i < object.m_transform.m_children.size(); ++i) {
        Object& child = object.m_transform.m_children[i]->object();
        if (child.m_activeSelf && !child.m_activeInHierarchy && !child.m_dying) activateTree(child);
        if (!object.m_activeInHierarchy) return;
    }
}

void World::deactivateTree(Object& object) {
    object.m_activeInHierarchy = false;
    for (std::size_t i = 0; i < object.m_components.size(); ++i) {
        Component* c = object.m_components[i].get();
        disableComponent(*c);
        stopRoutines(*c);
    }
    for (std::size_t i = 0; i < object.m_transform.m_children.size(); ++i) {
        Object& child = object.m_transform.m_children[i]->object();
        if (child.m_activeInHierarchy) deactivateTree(child);
    }
}

void World::enableComponent(Component& c) {
    if (c.m_hookEnabled) return;
    c.m_hookEnabled = true;
    guarded(&c, "onEnable", [&c] { c.onEnable(); });
    if (!c.m_hookEnabled || c.m_destroyQueued) return;
    if (!c.m_started) {
        if (!c.m_startQueued) {
            c.m_startQueued = true;
            m_pendingStarts.push_back(&c);
        }
    } else {
        makeLive(c);
    }
}

void World::disableComponent(Component& c) {
    if (!c.m_hookEnabled) return;
    c.m_hookEnabled = false;
    if (c.m_live) {
        c.m_live = false;
        m_listsDirty = true;
    }
    guarded(&c, "onDisable", [&c] { c.onDisable(); });
}

void World::makeLive(Component& c) {
    c.m_live = true;
    if (!c.m_listed) {
        c.m_listed = true;
        m_pendingLive.push_back(&c);
    }
}

namespace {
bool runsBefore(const Component* a, const Component* b) {
    if (a->type().order != b->type().order) return a->type().order < b->type().order;
    return a->sequence() < b->sequence();
}
}  // namespace

void World::runPendingStarts() {
    // Starts may enable further components; those start in the same frame.
    for (int round = 0; !m_pendingStarts.empty(); ++round) {
        if (round == 1000) {
            Log::error("start hooks keep enabling new components; the rest start next frame");
            break;
        }
        m_startBatch.swap(m_pendingStarts);
        std::stable_sort(m_startBatch.begin(), m_startBatch.end(), runsBefore);
        for (Component* c : m_startBatch) {
            c->m_startQueued = false;
            if (c->m_started || c->m_destroyQueued || !c->m_hookEnabled) continue;
            c->m_started = true;
            guarded(c, "onStart", [c] { c->onStart(); });
            if (c->m_hookEnabled && !c->m_destroyQueued) makeLive(*c);
        }
        m_startBatch.clear();
    }
}

void World::compactLiveLists() {
    auto compact = [](std::vector<Component*>& list) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](Component* c) {
                                      if (c->m_live) return false;
                                      c->m_listed = false;
                                      return true;
                                  }),
                   list.end());
    };
    compact(m_fixedList);
    compact(m_updateList);
    compact(m_lateList);
    m_listsDirty = false;
}

void World::mergeLiveLists() {
    if (m_listsDirty) compactLiveLists();
    if (m_pendingLive.empty()) return;
    auto merge = [&](std::vector<Component*>& list, bool TypeInfo::*wants) {
        const std::size_t oldSize = list.size();
        for (Component* c : m_pendingLive)
            if (c->m_live && c->type().*wants) list.push_back(c);
        std::sort(list.begin() + static_cast<std::ptrdiff_t>(oldSize), list.end(), runsBefore);
        std::inplace_merge(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(oldSize), list.end(), runsBefore);
    };
    merge(m_fixedList, &TypeInfo::hasFixedUpdate);
    merge(m_updateList, &TypeInfo::hasUpdate);
    merge(m_lateList, &TypeInfo::hasLateUpdate);
    for (Component* c : m_pendingLive)
        if (!c->m_live) c->m_listed = false;
    m_pendingLive.clear();
}

template <class Hook>
void World::runList(std::vector<Component*>& list, const char* hookName, Hook hook) {
    // The lists only change at the start step and the destruction step, so
    // indexes stay valid while hooks enable, disable or destroy things.
    for (std::size_t i = 0, n = list.size(); i < n; ++i) {
        Component* c = list[i];
        if (c->m_live) guarded(c, hookName, [&] { hook(c); });
    }
}

// ---------------------------------------------------------------------------
// The frame

void World::step(double frameSeconds) {
    if (!std::isfinite(frameSeconds) || frameSeconds < 0.0) frameSeconds = 0.0;

    // 1. Clock.
    ++m_time.m_frameCount;
    const double scaled = frameSeconds * m_time.m_timeScale;
    m_time.m_unscaledDeltaTime = static_cast<float>(frameSeconds);
    m_time.m_deltaTime = static_cast<float>(scaled);
    m_time.m_unscaledTime += frameSeconds;
    m_time.m_time += scaled;
    Log::setClock(m_time.m_frameCount, m_time.m_time);

    // 2. Input.
    m_input.beginFrame(m_time.m_frameCount);
    for (auto& source : m_inputSources) source->poll(m_input);

    // 3. Pending starts, then the frame lists take in what became live.
    runPendingStarts();
    mergeLiveLists();

    // 4. Fixed steps.
    runFixedSteps();

    // 5. Per-frame steps.
    runList(m_updateList, "onUpdate", [](Component* c) { c->onUpdate(); });

    // 6. Due delayed calls and routine steps.
    runScheduled();

    // 7. Animators, navigation agents and tweens.
    for (auto& system : m_systems) system->animate(*this, m_time.m_deltaTime, m_time.m_unscaledDeltaTime);

    // 8. After-update steps.
    runList(m_lateList, "onLateUpdate", [](Component* c) { c->onLateUpdate(); });

    // 9. Render.
    for (auto& system : m_systems) system->render(*this);

    // 10. End-of-frame routine steps.
    runEndOfFrame();

    // 11. Destruction.
    processDestruction();

    // 12. A requested scene load.
    applySceneLoad();

    m_settings->tick(std::chrono::steady_clock::now());
}

void World::runFixedSteps() {
    // Fixed steps follow game time: as many 0.02 s steps as fit since the last one.
    while (m_time.m_time - m_time.m_fixedTime + kTimeEpsilon >= Time::kFixedStep) {
        m_time.m_fixedTime += Time::kFixedStep;
        m_time.m_inFixedStep = true;
        runList(m_fixedList, "onFixedUpdate", [](Component* c) { c->onFixedUpdate(); });
        for (auto& system : m_systems) system->fixedStep(*this, Time::kFixedDeltaTime);
        m_time.m_inFixedStep = false;
    }
}

// ---------------------------------------------------------------------------
// Delayed calls

void World::push(ScheduledItem item) { m_schedule.push(item); }

void World::schedule(double due, std::uint64_t minimumFrame, ItemKind kind, std::uint32_t index,
                     std::uint32_t generation, const MethodInfo* method, const TypeInfo* declaredBy,
                     void (Component::*member)()) {
    ScheduledItem item;
    item.due = due;
    item.sequence = m_scheduleSequence++;
    item.minimumFrame = minimumFrame;
    item.index = index;
    item.generation = generation;
    item.kind = kind;
    item.cancelled = false;
    if (kind == ItemKind::Member) item.member = member;
    else item.byName = {method, declaredBy};
    push(item);
}

void World::invoke(Component& component, std::string_view method, float delaySeconds) {
    const TypeInfo* declaredBy = nullptr;
    const MethodInfo* info = component.type().findMethod(method, &declaredBy);
    if (!info) {
        Log::error("invoke: " + component.typeName() + " on \"" + component.object().path() + "\" has no method \"" +
                   std::string(method) + "\"");
        return;
    }
    if (info->arg != ArgKind::None) {
        Log::error("invoke: " + component.typeName() + "." + info->name + " takes " + argKindName(info->arg) +
                   " and cannot be called by a delayed call");
        return;
    }
    schedule(m_time.m_time + std::max(0.0f, delaySeconds), 0, ItemKind::MethodByName, component.m_slotIndex,
             component.m_generation, info, declaredBy);
}

void World::invoke(Component& component, void (Component::*method)(), float delaySeconds) {
    schedule(m_time.m_time + std::max(0.0f, delaySeconds), 0, ItemKind::Member, component.m_slotIndex,
             component.m_generation, nullptr, nullptr, method);
}

void World::cancelInvoke(Component& component, std::string_view method) {
    for (auto& item : m_schedule.items()) {
        if (item.index != component.m_slotIndex || item.generation != component.m_generation) continue;
        if (item.kind == ItemKind::MethodByName && (method.empty() || item.byName.method->name == method)) item.cancelled = true;
        if (item.kind == ItemKind::Member && method.empty()) item.cancelled = true;
    }
}

bool World::isInvoking(const Component& component, std::string_view method) const {
    for (auto& item : m_schedule.items()) {
        if (item.cancelled || item.index != component.m_slotIndex || item.generation != component.m_generation) continue;
        if (item.kind == ItemKind::MethodByName && (method.empty() || item.byName.method->name == method)) return true;
        if (item.kind == ItemKind::Member && method.empty()) return true;
    }
    return false;
}

std::size_t World::pendingDelayedCalls() const {
    std::size_t count = 0;
    for (auto& item : m_schedule.items())
        if (!item.cancelled && (item.kind == ItemKind::MethodByName || item.kind == ItemKind::Member) &&
            componentAt(item.index, item.generation))
            ++count;
    return count;
}

void World::runScheduled() {
    const double now = m_time.m_time;
    const std::uint64_t passStart = m_scheduleSequence;
    const std::uint64_t frame = m_time.m_frameCount;
    // Anything scheduled while this pass runs waits for the next frame.
    while (!m_schedule.empty()) {
        const ScheduledItem& top = m_schedule.top();
        if (top.due > now + kTimeEpsilon || top.sequence >= passStart) break;
        const ScheduledItem item = top;
        m_schedule.pop();
        if (item.cancelled) continue;
        if (item.minimumFrame > frame) {
            m_deferred.push_back(item);
            continue;
        }
        switch (item.kind) {
            case ItemKind::MethodByName:
                if (Component* c = componentAt(item.index, item.generation)) {
                    const MethodInfo* method = item.byName.method;
                    const TypeInfo* declaredBy = item.byName.declaredBy;
                    guarded(c, method->name.c_str(), [&] { method->call(declaredBy->self(c), MethodArg{}); });
                }
                break;
            case ItemKind::Member:
                if (Component* c = componentAt(item.index, item.generation)) {
                    auto member = item.member;
                    guarded(c, "delayed call", [&] { (c->*member)(); });
                }
                break;
            case ItemKind::RoutineStep: resumeRoutine(item.index, item.generation); break;
            case ItemKind::DestroyObject:
                if (Object* o = objectAt(item.index, item.generation)) destroy(*o);
                break;
        }
    }
    for (auto& item : m_deferred) m_schedule.push(item);
    m_deferred.clear();
}

// ---------------------------------------------------------------------------
// Routines

RoutineRef World::startRoutine(Component& owner, Routine routine) {
    Routine::Handle handle = routine.release();
    if (!handle) return {};
    if (!owner.m_object->m_activeInHierarchy || owner.m_destroyQueued) {
        Log::error("a routine of " + owner.typeName() + " cannot start: \"" + owner.object().path() +
                   "\" is inactive");
        handle.destroy();
        return {};
    }
    std::uint32_t slot;
    if (!m_freeRoutineSlots.empty()) {
        slot = m_freeRoutineSlots.back();
        m_freeRoutineSlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(m_routineSlots.size());
        m_routineSlots.emplace_back();
    }
    const std::uint32_t generation = nextGeneration();
    m_routineSlots[slot] = {generation, handle, &owner, false, false};
    handle.promise().world = this;
    handle.promise().slot = slot;
    handle.promise().generation = generation;
    ++owner.m_routineCount;
    ++m_liveRoutines;
    // A routine runs at once up to its first wait.
    resumeRoutine(slot, generation);
    return {slot, generation};
}

bool World::resumeRoutine(std::uint32_t slot, std::uint32_t generation) {
    if (slot >= m_routineSlots.size() || m_routineSlots[slot].generation != generation) return false;
    Routine::Handle handle = m_routineSlots[slot].handle;
    Component* owner = m_routineSlots[slot].owner;
    m_routineSlots[slot].running = true;
    guarded(owner, "routine", [&] {
        handle.resume();
        if (auto error = handle.promise().error) {
            handle.promise().error = nullptr;
            std::rethrow_exception(error);
        }
    });
    // The slot table may have grown while the routine ran; index again.
    RoutineSlot& s = m_routineSlots[slot];
    s.running = false;
    if (handle.done() || s.stopRequested) finishRoutine(slot);
    return true;
}

void World::finishRoutine(std::uint32_t slot) {
    RoutineSlot& s = m_routineSlots[slot];
    Routine::Handle handle = s.handle;
    if (s.owner) --s.owner->m_routineCount;
    s = RoutineSlot{};
    m_freeRoutineSlots.push_back(slot);
    --m_liveRoutines;
    handle.destroy();
}

void World::stopRoutine(RoutineRef routine) {
    // An empty reference names no routine; free slots also read generation 0.
    if (!routine) return;
    if (routine.slot >= m_routineSlots.size() || m_routineSlots[routine.slot].generation != routine.generation) return;
    RoutineSlot& s = m_routineSlots[routine.slot];
    // A running coroutine cannot be destroyed under its own feet; it ends when it next suspends.
    if (s.running) s.stopRequested = true;
    else finishRoutine(routine.slot);
}

void World::stopRoutines(Component& owner) {
    if (owner.m_routineCount == 0) return;
    for (std::uint32_t i = 0; i < m_routineSlots.size(); ++i) {
        RoutineSlot& s = m_routineSlots[i];
        if (s.generation && s.owner == &owner) stopRoutine({i, s.generation});
    }
}

void World::scheduleRoutineWait(Routine::Handle handle, float seconds, bool endOfFrame) {
    const auto& promise = handle.promise();
    if (endOfFrame) {
        m_endOfFrame.emplace_back(promise.slot, promise.generation);
        return;
    }
    const float wait = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    schedule(m_time.m_time + wait, m_time.m_frameCount + 1, ItemKind::RoutineStep, promise.slot, promise.generation);
}

void World::runEndOfFrame() {
    if (m_endOfFrame.empty()) return;
    m_endOfFrameRunning.swap(m_endOfFrame);
    for (auto [slot, generation] : m_endOfFrameRunning) resumeRoutine(slot, generation);
    m_endOfFrameRunning.clear();
}

// ---------------------------------------------------------------------------
// Destruction

void World::collectTree(Object& object, std::vector<Object*>& out) {
    out.push_back(&object);
    for (Transform* child : object.m_transform.m_children) collectTree(child->object(), out);
}

void World::destroyNow(Object& object) {
    ++m_structureEpoch;
    if (object.m_dying) return;
    std::vector<Object*> tree;
    collectTree(object, tree);
    if (object.m_activeInHierarchy) deactivateTree(object);
    for (Object* o : tree) {
        o->m_dying = true;
        o->m_destroyQueued = true;
    }
    for (Object* o : tree) {
        for (std::size_t i = 0; i < o->m_components.size(); ++i) {
            Component* c = o->m_components[i].get();
            c->m_destroyQueued = true;
            if (c->m_live) {
                c->m_live = false;
                m_listsDirty = true;
            }
            stopRoutines(*c);
            if (c->m_created) guarded(c, "onDestroy", [c] { c->onDestroy(); });
        }
    }
    m_dyingObjects.insert(m_dyingObjects.end(), tree.begin(), tree.end());
}

void World::processDestruction() {
    if (m_destroyQueue.empty() && m_componentDestroyQueue.empty()) return;
    std::vector<Component*> lone;
    // Destroy hooks may destroy more; keep going until nothing is queued.
    while (!m_destroyQueue.empty() || !m_componentDestroyQueue.empty()) {
        std::vector<ObjectRef> objects;
        objects.swap(m_destroyQueue);
        for (const ObjectRef& ref : objects)
            if (Object* o = ref.get()) destroyNow(*o);
        std::vector<Component*> components;
        components.swap(m_componentDestroyQueue);
        for (Component* c : components) {
            if (c->m_object->m_dying) continue;  // goes with its object
            if (std::find(lone.begin(), lone.end(), c) != lone.end()) continue;
            disableComponent(*c);
            stopRoutines(*c);
            if (c->m_live) {
                c->m_live = false;
                m_listsDirty = true;
            }
            if (c->m_created) guarded(c, "onDestroy", [c] { c->onDestroy(); });
            lone.push_back(c);
        }
    }
    releaseDying(lone);
}

void World::releaseDying(std::vector<Component*>& lone) {
    compactLiveLists();
    auto freed = [&](Component* c) {
        return c->m_object->m_dying || std::find(lone.begin(), lone.end(), c) != lone.end();
    };
    m_pendingStarts.erase(std::remove_if(m_pendingStarts.begin(), m_pendingStarts.end(), freed), m_pendingStarts.end());
    m_pendingLive.erase(std::remove_if(m_pendingLive.begin(), m_pendingLive.end(), freed), m_pendingLive.end());

    for (Component* c : lone) {
        m_componentSlots[c->m_slotIndex] = {};
        m_freeComponentSlots.push_back(c->m_slotIndex);
        auto& list = c->m_object->m_components;
        list.erase(std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }));
    }
    std::vector<Object*> objects;
    objects.swap(m_dyingObjects);
    // One pass over the roots: a scene unload releases thousands of them at once.
    m_roots.erase(std::remove_if(m_roots.begin(), m_roots.end(), [](Object* o) { return o->m_dying; }), m_roots.end());
    for (Object* o : objects) {
        Transform* parent = o->m_transform.m_parent;
        if (parent && !parent->object().m_dying) {
            auto& siblings = parent->m_children;
            siblings.erase(std::find(siblings.begin(), siblings.end(), &o->m_transform));
        }
        for (auto& c : o->m_components) {
            m_componentSlots[c->m_slotIndex] = {};
            m_freeComponentSlots.push_back(c->m_slotIndex);
        }
        m_objectSlots[o->m_slotIndex] = {};
        m_freeObjectSlots.push_back(o->m_slotIndex);
        --m_objectCount;
    }
    for (Object* o : objects) delete o;
}

// ---------------------------------------------------------------------------
// Cloning and templates

namespace {
class CloneRemap final : public HandleRemap {
public:
    std::unordered_map<Object*, Object*> objects;
    std::unordered_map<Component*, Component*> components;
    ObjectRef object(const ObjectRef& original) const override {
        auto it = objects.find(original.get());
        return it == objects.end() ? original : it->second->ref();
    }
    Component* component(std::uint32_t index, std::uint32_t generation) const override {
        auto it = components.find(handles::resolveComponent(index, generation));
        return it == components.end() ? nullptr : it->second;
    }
};
}  // namespace

Object* World::clone(Object& original, Object* parent) {
    CloneRemap remap;
    std::function<Object&(Object&)> copyTree = [&](Object& source) -> Object& {
        Object& copy = createDetachedObject(source.name());
        copy.m_tag = source.m_tag;
        copy.m_activeSelf = source.m_activeSelf;
        copy.m_transform.m_localPosition = source.m_transform.m_localPosition;
        copy.m_transform.m_localRotation = source.m_transform.m_localRotation;
        copy.m_transform.m_localScale = source.m_transform.m_localScale;
        remap.objects[&source] = &copy;
        for (auto& c : source.m_components) {
            if (c->m_destroyQueued) continue;
            const TypeInfo& type = c->type();
            if (!type.registered) {
                Log::warning("cloning \"" + source.path() + "\": " + type.name + " is not registered and is left out");
                continue;
            }
            Component& made = copy.addComponent(type);
            made.m_enabled = c->m_enabled;
            type.forEachField([&](const TypeInfo& declaredBy, const FieldInfo& field) {
                field.copy(declaredBy.self(&made), declaredBy.selfConst(c.get()));
            });
            remap.components[c.get()] = &made;
        }
        for (Transform* child : source.m_transform.m_children) attach(copyTree(child->object()), &copy);
        return copy;
    };
    Object& root = copyTree(original);
    root.setName(original.name() + "(Clone)");
    for (auto& entry : remap.components) {
        Component* made = entry.second;  // a named copy: clang 14 cannot capture a structured binding
        made->type().forEachField([&](const TypeInfo& declaredBy, const FieldInfo& field) {
            field.remap(declaredBy.self(made), remap);
        });
    }
    if (!parent && original.m_transform.m_parent) {
        // A copy of a child sits beside the original by default.
        parent = &original.m_transform.m_parent->object();
    }
    attach(root, parent);
    return &root;
}

Object* World::instantiate(const std::string& templatePath, Object* parent) {
    SceneLoader loader(*this, *m_assets);
    std::vector<LoadError> errors;
    Object* root = loader.instantiateTemplate(templatePath, errors);
    if (!root) {
        for (auto& e : errors) Log::error("template \"" + templatePath + "\": " + e.text());
        return nullptr;
    }
    attach(*root, parent);
    return root;
}

// ---------------------------------------------------------------------------
// Scenes

bool World::isPlainIdentifier(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    if (!(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

bool World::loadScene(std::string_view name) {
    if (!isPlainIdentifier(name)) {
        Log::error("scene load refused: \"" + std::string(name) + "\" is not a plain scene name");
        return false;
    }
    if (!m_assets->sceneFile(name)) {
        Log::error("scene load refused: there is no scene \"" + std::string(name) + "\"");
        return false;
    }
    m_requestedScene = std::string(name);
    return true;
}

std::shared_ptr<SceneLoadOperation> World::loadSceneAsync(std::string_view name) {
    if (!isPlainIdentifier(name)) {
        Log::error("scene load refused: \"" + std::string(name) + "\" is not a plain scene name");
        return nullptr;
    }
    if (!m_assets->sceneFile(name)) {
        Log::error("scene load refused: there is no scene \"" + std::string(name) + "\"");
        return nullptr;
    }
    if (m_asyncLoad) m_asyncLoad->m_failed = true;  // a newer load replaces an unfinished one
    m_asyncLoad = std::make_shared<SceneLoadOperation>(std::string(name));
    return m_asyncLoad;
}

bool World::loadSceneNow(std::string_view name) {
    SceneLoader loader(*this, *m_assets);
    SceneBuild build;
    build.sceneName = std::string(name);
    auto parsed = loader.parseScene(build.sceneName, build.errors);
    if (parsed) loader.buildScene(*parsed, build);
    if (!build.ok()) {
        for (auto& e : build.errors) Log::error("scene \"" + build.sceneName + "\" not loaded: " + e.text());
        return false;
    }
    replaceScene(build);
    return true;
}

void World::applySceneLoad() {
    if (!m_requestedScene.empty()) {
        const std::string name = std::move(m_requestedScene);
        m_requestedScene.clear();
        if (m_asyncLoad) {
            m_asyncLoad->m_failed = true;
            m_asyncLoad.reset();
        }
        loadSceneNow(name);
        return;
    }
    if (!m_asyncLoad) return;
    // One stage a frame, so a loading screen can show progress.
    SceneLoadOperation& op = *m_asyncLoad;
    SceneLoader loader(*this, *m_assets);
    switch (op.m_stage) {
        case 0: {
            op.m_build = std::make_unique<SceneBuild>();
            op.m_build->sceneName = op.m_sceneName;
            if (auto parsed = loader.parseScene(op.m_sceneName, op.m_build->errors))
                op.m_parsed = std::make_unique<ParsedFile>(std::move(*parsed));
            op.m_progress = 0.3f;
            break;
        }
        case 1:
            if (op.m_parsed) loader.buildScene(*op.m_parsed, *op.m_build);
            op.m_parsed.reset();
            op.m_progress = 0.9f;
            break;
        default: break;
    }
    if (op.m_stage == 1 || (op.m_stage == 0 && !op.m_build->ok())) {
        if (!op.m_build->ok()) {
            for (auto& e : op.m_build->errors) Log::error("scene \"" + op.m_sceneName + "\" not loaded: " + e.text());
            op.m_failed = true;
            op.m_done = true;
            m_asyncLoad.reset();
            return;
        }
    }
    if (op.m_stage == 2) {
        auto keep = m_asyncLoad;  // the operation outlives the scene that polled it
        m_asyncLoad.reset();
        replaceScene(*op.m_build);
        op.m_build.reset();
        op.m_progress = 1.0f;
        op.m_done = true;
        return;
    }
    ++op.m_stage;
}

void World::unloadScene() {
    for (auto& system : m_systems) system->sceneUnloading(*this);
    for (Object* root : std::vector<Object*>(m_roots))
        if (!root->m_keepAcrossLoads) destroyNow(*root);
    processDestructionQueued();
}

void World::processDestructionQueued() {
    // Whatever destroy hooks queued goes too, then everything is released.
    std::vector<Component*> lone;
    while (!m_destroyQueue.empty()) {
        std::vector<ObjectRef> objects;
        objects.swap(m_destroyQueue);
        for (const ObjectRef& ref : objects)
            if (Object* o = ref.get()) destroyNow(*o);
    }
    m_componentDestroyQueue.clear();
    releaseDying(lone);
}

void World::replaceScene(SceneBuild& build) {
    unloadScene();
    m_sceneName = build.sceneName;
    for (Object* root : build.roots) attach(*root, nullptr);
    build.roots.clear();
}

// ---------------------------------------------------------------------------
// Error reports

namespace {
// "(Type.hook on "path")", or for a listener "(Type on "path", listening to Source.hook on "path")".
std::string callbackContext(const Component* component, const char* hook, const Component* source) {
    if (!component) return {};
    if (!source) return " (" + component->typeName() + "." + hook + " on \"" + component->object().path() + "\")";
    return " (" + component->typeName() + " on \"" + component->object().path() + "\", listening to " +
           source->typeName() + "." + hook + " on \"" + source->object().path() + "\")";
}
}  // namespace

void World::reportMissingReference(Component* component, const char* hook, const Component* source,
                                   const MissingReference& error) {
    std::string field;
    if (component) {
        const void* address = error.handleAddress();
        component->type().forEachField([&](const TypeInfo& declaredBy, const FieldInfo& info) {
            std::string where;
            if (address && field.empty() && info.locate && info.locate(declaredBy.selfConst(component), address, where))
                field = info.name + where;
        });
    }
    std::string message = "MissingReference: ";
    if (field.empty()) message += error.what();
    else if (error.lackedComponent().empty()) message += "field \"" + field + "\" is not set";
    else
        message += "field \"" + field + "\" (\"" + error.objectPath() + "\") has no " + error.lackedComponent();
    message += callbackContext(component, hook, source);
    Log::error(message);
}

void World::reportError(Component* component, const char* hook, const Component* source, const std::string& what) {
    Log::error("error: " + what + callbackContext(component, hook, source));
}

SceneLoadOperation::SceneLoadOperation(std::string sceneName) : m_sceneName(std::move(sceneName)) {}
SceneLoadOperation::~SceneLoadOperation() = default;

}  // namespace engine
