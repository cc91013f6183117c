// Destroying objects and components at the end of the frame, and cloning
// objects and templates.

#include "engine/core/World.h"

#include <algorithm>
#include <unordered_map>

#include "engine/assets/SceneLoader.h"
#include "engine/core/Log.h"

namespace engine {

// ---------------------------------------------------------------------------
// Destruction

void World::collectTree(Object& object, std::vector<Object*>& out) {
    // Parents come before their children: if A has children B and D, and B has a child C, the
    // order is A, B, C, D. destroyNow calls the destroy hooks in that same order.
    out.push_back(&object);
    for (Transform* child : object.m_transform.m_children) collectTree(child->object(), out);
}

// Runs the destroy hooks of a whole tree but frees no memory. The objects wait in m_dyingObjects
// until releaseDying, so pointers to them still work inside the hooks.
void World::destroyNow(Object& object) {
    ++m_structureEpoch;
    if (object.m_dying) return;
    std::vector<Object*> tree;
    // The tree is listed before deactivation and before any hook, so changes those make to the
    // hierarchy do not alter this list.
    collectTree(object, tree);
    if (object.m_activeInHierarchy) deactivateTree(object);
    // The whole tree is marked before the first onDestroy. A hook that destroys another object of
    // the same tree then ends at the m_dying test above.
    for (Object* o : tree) {
        o->m_dying = true;
        o->m_destroyQueued = true;
    }
    for (Object* o : tree) {
        // Goes by index and reads the size again each time, because a hook may add a component and
        // make the vector reallocate, which would break iterators.
        for (std::size_t i = 0; i < o->m_components.size(); ++i) {
            Component* c = o->m_components[i].get();
            c->m_destroyQueued = true;
            if (c->m_live) {
                c->m_live = false;
                m_listsDirty = true;
            }
            stopRoutines(*c);
            // A component whose m_created is not set gets no onDestroy.
            if (c->m_created) guarded(c, "onDestroy", [c] { c->onDestroy(); });
        }
    }
    m_dyingObjects.insert(m_dyingObjects.end(), tree.begin(), tree.end());
}

// Works in rounds, objects before single components, and releases memory once after the last
// round. Until then the raw pointers in lone and in the component queue stay usable.
void World::processDestruction() {
    if (m_destroyQueue.empty() && m_componentDestroyQueue.empty()) return;
    std::vector<Component*> lone;
    // Destroy hooks may destroy more; keep going until nothing is queued.
    while (!m_destroyQueue.empty() || !m_componentDestroyQueue.empty()) {
        std::vector<ObjectRef> objects;
        // Swapping leaves the member queue empty, so hooks can queue more while this loop runs;
        // those wait for the next round.
        objects.swap(m_destroyQueue);
        for (const ObjectRef& ref : objects)
            if (Object* o = ref.get()) destroyNow(*o);
        std::vector<Component*> components;
        components.swap(m_componentDestroyQueue);
        for (Component* c : components) {
            if (c->m_object->m_dying) continue;  // goes with its object
            // A component may be queued twice; the second entry is skipped so that its hook does
            // not run again here.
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

// Frees what the destroy hooks have finished with. All lists that point at the doomed components
// and objects are cleared first, since those tests still read m_object and m_dying, and the
// objects are deleted last.
void World::releaseDying(std::vector<Component*>& lone) {
    compactLiveLists();
    auto freed = [&](Component* c) {
        return c->m_object->m_dying || std::find(lone.begin(), lone.end(), c) != lone.end();
    };
    m_pendingStarts.erase(std::remove_if(m_pendingStarts.begin(), m_pendingStarts.end(), freed), m_pendingStarts.end());
    m_pendingLive.erase(std::remove_if(m_pendingLive.begin(), m_pendingLive.end(), freed), m_pendingLive.end());

    // Single components leave their owner's list before the objects are handled. If the owner is
    // dying as well, the loop over its components no longer meets them and their slots are not
    // given back twice.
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
        // Only the top of a dying tree has to leave a surviving parent. If A stays and B with its
        // child C goes, B is taken out of A's children, while C remains linked to B.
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
    // Deletion needs its own pass: the loop above reads m_dying through the parent, and a parent
    // stands before its children in the list.
    for (Object* o : objects) delete o;
}

// ---------------------------------------------------------------------------
// Cloning and templates

namespace {
// Translates references from the originals to their copies. An object outside the cloned tree, or
// an unset reference, comes back unchanged, while an unknown component yields nullptr.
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

// Copies in two passes: first the whole tree with its field values, then the references inside
// those fields. A root field that points at a child cannot be translated during the first pass,
// because the child has no copy yet.
Object* World::clone(Object& original, Object* parent) {
    CloneRemap remap;
    // A std::function, because the lambda has to call itself for the children.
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
    // Only the root is renamed: "Crate" becomes "Crate(Clone)" and its children keep their names.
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
    // Attached after the walk is over. With a parent inside the original tree, an earlier attach
    // would let the walk meet its own copy.
    attach(root, parent);
    return &root;
}

// Returns nullptr after logging each load error; otherwise the finished root is attached to
// parent, or to nothing if that is null.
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

}  // namespace engine
