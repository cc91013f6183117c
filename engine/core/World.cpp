/*
 * Owns the objects and components of a running world and drives their create, enable, start and
 * disable hooks. Objects and components sit in numbered slots with a generation, so a handle to
 * something gone stops resolving even when its slot is reused. Structural changes end in
 * updateActivation, which walks the affected tree and runs hooks. An enabled component waits in a
 * start queue, then becomes live and is merged into sorted lists for the fixed, normal and late
 * updates. Destruction is queued rather than done on the spot, and flags on the components keep
 * each step valid when a hook changes the hierarchy.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/settings/SettingsStore.h"

namespace engine {

namespace {

// The world that handles resolve against. A new world takes this place and gives it back to the
// previous one when destroyed.
World* g_current = nullptr;
// One counter serves objects and components of all worlds, so a handle from one world does not
// match a slot filled in another until the counter wraps.
std::uint32_t g_generation = 0;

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
// The promise must already hold its world here. Routines start suspended, which leaves time to set
// it before the body reaches its first wait.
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
// A function-local static, so registerSystem can be called during static initialisation of other
// source files.
std::vector<std::pair<int, SystemFactory>>& systemFactories() {
    static std::vector<std::pair<int, SystemFactory>> factories;
    return factories;
}
}  // namespace

// The stable sort keeps systems of equal order in registration order. A world reads this list
// once, in its constructor, so later registrations reach only worlds created afterwards.
bool registerSystem(int order, SystemFactory factory) {
    auto& factories = systemFactories();
    factories.emplace_back(order, factory);
    std::stable_sort(factories.begin(), factories.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return true;
}

World* World::current() { return g_current; }

// Skips 0 when the counter wraps, because generation 0 marks an empty slot or an unset handle.
std::uint32_t World::nextGeneration() {
    if (++g_generation == 0) ++g_generation;
    return g_generation;
}

World::World() : m_settings(std::make_unique<SettingsStore>()), m_assets(std::make_unique<AssetRegistry>()) {
    m_previousCurrent = g_current;
    // Set before the factories run, so that a system can resolve handles while it is being built.
    // A factory may return null to add nothing.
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
    // Runs while settings, systems and services still exist, since the hooks it triggers may use
    // them. Remaining coroutine frames are destroyed next, and settings are flushed after that so
    // values written by those hooks are included.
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
    // A fresh generation on a reused slot is what makes handles to the former occupant stale.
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

// Expects an object that is not yet linked anywhere; moving a linked one is the job of reparent().
// m_inWorld is set for roots only, as children take their activity from the parent.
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
    // Catches the object itself as well as its descendants. Either would turn the parent chain
    // into a loop that root() and the matrix walk never leave.
    if (parent && parent->m_transform.isChildOf(t)) {
        Log::error("cannot parent \"" + object.path() + "\" under its own child \"" + parent->path() + "\"");
        return;
    }
    // A detached object also has a null parent, so m_inWorld tells it apart from a root that is
    // already in place.
    if ((parent ? &parent->m_transform : nullptr) == t.m_parent && (parent || object.m_inWorld)) return;
    // The world pose has to be read before the links change, because it is computed through the
    // old parent.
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
    // The keep flag belongs to roots only, so an object placed under a parent gives it up.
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
        // A world scale of 2 under a parent scale of 4 becomes a local 0.5. An axis on which the
        // parent scale is 0 keeps the world value, which avoids dividing by zero.
        const glm::vec3 parentScale = t.m_parent ? t.m_parent->lossyScale() : glm::vec3(1.0f);
        for (int i = 0; i < 3; ++i) t.m_localScale[i] = parentScale[i] != 0.0f ? scale[i] / parentScale[i] : scale[i];
    }
    // Comes last, so hooks triggered by the move see the final parent and pose.
    updateActivation(object);
}

// Frees a tree at once, without hooks or the destroy queue. The object must not be a root, as
// m_roots is left untouched.
void World::discardDetached(Object& object) {
    std::vector<Object*> tree;
    collectTree(object, tree);
    if (object.m_transform.m_parent) {
        auto& siblings = object.m_transform.m_parent->m_children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &object.m_transform));
    }
    // All slots are emptied before the first delete, so a destructor that resolves a handle into
    // this tree gets null rather than a half-deleted object.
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
        // Stores slot and generation instead of a pointer, because the object may be gone and its
        // slot reused by then. The object is not marked as queued, so an immediate destroy in the
        // meantime still works.
        schedule(m_time.m_time + delaySeconds, 0, ItemKind::DestroyObject, object.m_slotIndex, object.m_generation);
        return;
    }
    // The object stays allocated and its handles keep resolving until the queue is processed. The
    // flag makes repeated calls harmless.
    object.m_destroyQueued = true;
    ++m_structureEpoch;
    m_destroyQueue.push_back(object.ref());
}

// Only marks and queues the component. From here on the flag keeps it from being enabled or
// started, even if its object is activated again.
void World::destroy(Component& component) {
    if (component.m_destroyQueued) return;
    component.m_destroyQueued = true;
    ++m_structureEpoch;
    m_componentDestroyQueue.push_back(&component);
}

// Scene loads keep or drop whole trees, so a request on a child is applied to its root, with a
// warning.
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
    // For an object that is not a root the result equals the number of roots, not an error value.
    auto it = std::find(m_roots.begin(), m_roots.end(), &object);
    return static_cast<std::size_t>(it - m_roots.begin());
}

void World::setRootIndex(Object& object, std::size_t index) {
    auto it = std::find(m_roots.begin(), m_roots.end(), &object);
    if (it == m_roots.end()) return;
    m_roots.erase(it);
    // Clamped after the removal, so any large index means last.
    index = std::min(index, m_roots.size());
    m_roots.insert(m_roots.begin() + static_cast<std::ptrdiff_t>(index), &object);
}

namespace {
// Depth-first, with a parent tested before its children. An inactive object ends the search of its
// whole branch, so find() and the tag lookups see active objects only.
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

// Unlike find(), this also reaches inactive objects. For "UI/Panel/Button" each root named "UI" is
// tried in order until one has "Panel/Button" below it.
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
    // Grows with each registration and breaks ties in runsBefore, so components of equal order run
    // in the order they were added.
    component.m_sequence = m_componentSequence++;
    m_componentSlots[index] = {component.m_generation, &component};
    // A component added to an active object is created at once, as if it had been there.
    if (owner.m_activeInHierarchy) {
        // Set before the hook, so an activation triggered from inside onCreate does not call it a
        // second time. On an inactive owner, creation waits for activateTree.
        component.m_created = true;
        guarded(&component, "onCreate", [&] { component.onCreate(); });
        // Activity is read again because onCreate may have switched the object off.
        if (component.m_enabled && owner.m_activeInHierarchy) enableComponent(component);
    }
}

void World::onComponentEnabledChanged(Component& component, bool enabled) {
    // Nothing is lost on an inactive object: activateTree reads m_enabled when the object is
    // switched on.
    if (!component.m_object->m_activeInHierarchy || component.m_destroyQueued) return;
    if (enabled) enableComponent(component);
    else disableComponent(component);
}

void World::updateActivation(Object& object) {
    ++m_structureEpoch;
    const Transform* parent = object.m_transform.m_parent;
    // An object is active when it is switched on, not dying, and either its parent is active or it
    // is a root in the world. A detached root therefore stays inactive.
    const bool active =
        object.m_activeSelf && !object.m_dying && (parent ? parent->object().m_activeInHierarchy : object.m_inWorld);
    if (active == object.m_activeInHierarchy) return;
    if (active) activateTree(object);
    else deactivateTree(object);
}

// Each component is created and enabled before the next one is looked at, and an object's
// components come before its children. The flag is set first, so hooks already see the object as
// active.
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
        // A hook may already have activated this child, for instance by adding it, so it is not
        // walked twice.
        if (child.m_activeSelf && !child.m_activeInHierarchy && !child.m_dying) activateTree(child);
        if (!object.m_activeInHierarchy) return;
    }
}

void World::deactivateTree(Object& object) {
    object.m_activeInHierarchy = false;
    for (std::size_t i = 0; i < object.m_components.size(); ++i) {
        Component* c = object.m_components[i].get();
        disableComponent(*c);
        // Called for disabled components too: disableComponent leaves routines running, so only
        // deactivating the object stops them here.
        stopRoutines(*c);
    }
    for (std::size_t i = 0; i < object.m_transform.m_children.size(); ++i) {
        Object& child = object.m_transform.m_children[i]->object();
        if (child.m_activeInHierarchy) deactivateTree(child);
    }
}

// m_hookEnabled pairs the hooks: onEnable and onDisable strictly alternate, however often enabling
// is requested.
void World::enableComponent(Component& c) {
    if (c.m_hookEnabled) return;
    c.m_hookEnabled = true;
    guarded(&c, "onEnable", [&c] { c.onEnable(); });
    // onEnable may have disabled or destroyed its own component, which must then neither start nor
    // go live.
    if (!c.m_hookEnabled || c.m_destroyQueued) return;
    // A first enable waits for onStart. A component that has started before goes straight back to
    // live, as onStart runs once in its lifetime.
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
        // The update lists are not touched here, since a hook may be running from one of them. The
        // entry is removed by the next mergeLiveLists().
        m_listsDirty = true;
    }
    guarded(&c, "onDisable", [&c] { c.onDisable(); });
}

void World::makeLive(Component& c) {
    c.m_live = true;
    // m_listed means the component is in the pending list or still in the update lists. One that
    // is disabled and enabled again before compaction is found in place and not added twice.
    if (!c.m_listed) {
        c.m_listed = true;
        m_pendingLive.push_back(&c);
    }
}

namespace {
// Sequence numbers differ within a world, so no two components tie and the resulting order is
// repeatable.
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
        // Hooks add to m_pendingStarts while the loop walks the swapped-out batch, so the walk
        // stays valid and newcomers form the next round.
        m_startBatch.swap(m_pendingStarts);
        std::stable_sort(m_startBatch.begin(), m_startBatch.end(), runsBefore);
        for (Component* c : m_startBatch) {
            c->m_startQueued = false;
            // A component disabled while waiting is dropped without being started. With
            // m_startQueued cleared, its next enable queues it again.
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
                                      // Clearing m_listed along with the removal lets a later
                                      // makeLive() queue the component again.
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

// Called to bring the update lists up to date: dead entries leave first, then newly live ones
// join. Without either kind of change it returns without sorting.
void World::mergeLiveLists() {
    if (m_listsDirty) compactLiveLists();
    if (m_pendingLive.empty()) return;
    auto merge = [&](std::vector<Component*>& list, bool TypeInfo::*wants) {
        const std::size_t oldSize = list.size();
        for (Component* c : m_pendingLive)
            if (c->m_live && c->type().*wants) list.push_back(c);
        // The old part is already sorted, so only the new tail is sorted and then merged. Orders
        // [0, 10] with newcomers 5 and -1 become [0, 10, -1, 5] and finally [-1, 0, 5, 10].
        std::sort(list.begin() + static_cast<std::ptrdiff_t>(oldSize), list.end(), runsBefore);
        std::inplace_merge(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(oldSize), list.end(), runsBefore);
    };
    merge(m_fixedList, &TypeInfo::hasFixedUpdate);
    merge(m_updateList, &TypeInfo::hasUpdate);
    merge(m_lateList, &TypeInfo::hasLateUpdate);
    // A component disabled while still pending entered no list, so compaction would never reset
    // its flag. Without this, makeLive() would treat it as listed and it would not update again.
    for (Component* c : m_pendingLive)
        if (!c->m_live) c->m_listed = false;
    m_pendingLive.clear();
}

}  // namespace engine
