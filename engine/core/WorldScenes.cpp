// Loading and unloading scenes (at once and step by step), and the error
// reports of callbacks.

#include "engine/core/World.h"

#include <algorithm>

#include "engine/assets/SceneLoader.h"
#include "engine/core/Log.h"

namespace engine {

// ---------------------------------------------------------------------------
// Scenes

bool World::isPlainIdentifier(std::string_view name) {
    // Accepts 1 to 64 characters, starting with a letter or underscore: "Level_2" passes,
    // "2ndLevel" and "../Level" do not. The casts to unsigned char matter, since the character
    // functions are undefined for negative values.
    if (name.empty() || name.size() > 64) return false;
    if (!(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Only notes the request; applySceneLoad does the work later, so the caller's scene is still there
// on return. True means the name was accepted, not that the scene loaded. A second request before
// then overwrites the first.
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

// Starts nothing by itself: applySceneLoad advances the returned operation by one stage per call.
// World and caller share ownership, so the caller can still read the result after the world drops
// it. A refused name gives nullptr and leaves a running load alone.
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

// The new scene is built completely before the current one is unloaded, so a load with errors logs
// them and leaves the current scene in place.
bool World::loadSceneNow(std::string_view name) {
    SceneLoader loader(*this, *m_assets);
    SceneBuild build;
    build.sceneName = std::string(name);
    loader.loadScene(build.sceneName, build);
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
        // Cleared before loading, so a scene requested by a destroy hook during the switch is kept
        // for the next call. An immediate request also cancels a running step-by-step load.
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
    // Three calls complete a load: the first parses (progress 0.3), the second builds (0.9), the
    // third swaps the scenes (1.0). Stage 2 has no work in the switch and is handled below it.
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
            if (op.m_parsed) loader.buildScene(std::move(*op.m_parsed), *op.m_build);
            op.m_parsed.reset();
            op.m_progress = 0.9f;
            break;
        default: break;
    }
    // Errors end the operation in the stage that found them. The flags are set before the reset,
    // because that may drop the last reference and destroy op.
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
        // Released before the swap, so a destroy hook that starts another asynchronous load gets a
        // fresh operation and does not mark this one as failed.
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
    // Systems are told first, while the scene's objects are still intact.
    for (auto& system : m_systems) system->sceneUnloading(*this);
    // Loops over a copy, since hooks may change m_roots. The pointers in it hold until the release
    // below because destroyNow only marks objects, and a root already destroyed by another root's
    // hook is passed over there.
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

// Unloading has to come first: unloadScene destroys the roots it finds without m_keepAcrossLoads,
// which could include the new ones if they were attached already. Roots with that flag carry over
// into the new scene.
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
    // Without a component the text is empty, and the message ends after the error itself.
    if (!component) return {};
    if (!source) return " (" + component->typeName() + "." + hook + " on \"" + component->object().path() + "\")";
    return " (" + component->typeName() + " on \"" + component->object().path() + "\", listening to " +
           source->typeName() + "." + hook + " on \"" + source->object().path() + "\")";
}
}  // namespace

// Names the field at fault by comparing addresses: each field of the component is asked whether
// the handle that failed lies within it, and the first match wins. A handle held elsewhere, such
// as a copy in a local variable, matches no field, and the error's own text is used.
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
// Defaulted here because the operation owns its SceneBuild and ParsedFile through unique_ptr,
// which needs the complete types to delete them.
SceneLoadOperation::~SceneLoadOperation() = default;

}  // namespace engine
