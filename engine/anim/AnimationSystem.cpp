/*
 * Owns the clips and controllers that a world's animation components share, and steps those
 * components each frame. An Animator fetches its controller here when it binds and is listed while
 * enabled; animate walks the lists and calls advance on each active entry. Both loaders look in a
 * cache keyed by path first, and a failed load is cached as a placeholder, so callers get a
 * non-null pointer and each path is read at most once.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>
#include <stdexcept>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetRegistry.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace {
constexpr int kSystemOrder = 300;
// Creation hangs on this static registration alone, so a link that drops this object file leaves
// worlds without the system; animation() throws in that case.
const bool g_registered = registerSystem(kSystemOrder, [](World& w) -> std::unique_ptr<EngineSystem> {
    return std::make_unique<AnimationSystem>(w);
});

template <class T>
void removeFrom(std::vector<Ref<T>>& list, const T& item) {
    const Ref<T> ref(&item);
    // Refs that have become empty are swept out in the same pass as the item itself.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Ref<T>& r) { return r == ref || !r; }), list.end());
}

// Shows the first error and counts the others: three errors give the first one's text and "(and 2
// more)".
std::string describeErrors(const std::vector<LoadError>& errors) {
    if (errors.empty()) return "unreadable";
    std::string text = errors.front().text();
    if (errors.size() > 1) text += " (and " + std::to_string(errors.size() - 1) + " more)";
    return text;
}
}  // namespace

AnimationSystem& animation(World& world) {
    auto* system = world.system<AnimationSystem>();
    if (!system) throw std::logic_error("this world has no animation system (is the engine library linked whole?)");
    return *system;
}

AnimationSystem::AnimationSystem(World& world) : m_world(world) {}

void AnimationSystem::warnOnce(const std::string& key, const std::string& message) {
    // insert reports true only for a key not seen before, which is what limits each key to one
    // message.
    if (m_warned.insert(key).second) Log::warning(message);
}

std::shared_ptr<const AnimationClip> AnimationSystem::clip(const AnimationClipAsset& asset) {
    if (auto it = m_clips.find(asset.path); it != m_clips.end()) return it->second;
    std::shared_ptr<const AnimationClip> result;
    if (auto file = m_world.assets().resolve(AssetKind::AnimationClip, asset.path)) {
        std::vector<LoadError> errors;
        if (auto read = AnimationClip::readFile(*file, asset.path, file->string(), m_world.assets(), errors))
            result = std::make_shared<AnimationClip>(std::move(*read));
        else
            warnOnce("clip:" + asset.path,
                     "animation clip \"" + asset.path + "\": " + describeErrors(errors) + "; holding still instead");
    } else {
        warnOnce("clip:" + asset.path,
                 "no animation clip \"" + asset.path + "\" under assets/animation; holding still instead");
    }
    // The placeholder's motion is all zero, so it samples to an empty pose while still having a
    // length of 1 to divide by.
    if (!result) result = std::make_shared<AnimationClip>(asset.path, 1.0f, true, true);
    // Placeholders are cached as well, so a file added or mended later is not picked up while this
    // system lives.
    m_clips.emplace(asset.path, result);
    return result;
}

std::shared_ptr<const AnimatorController> AnimationSystem::emptyController() {
    if (!m_empty) {
        auto empty = std::make_shared<AnimatorController>("", true);
        m_empty = empty;
    }
    return m_empty;
}

std::shared_ptr<const AnimatorController> AnimationSystem::controller(const AnimatorControllerAsset& asset) {
    // An animator with no controller named is a normal case, so it skips the cache and the
    // warning.
    if (asset.empty()) return emptyController();
    if (auto it = m_controllers.find(asset.path); it != m_controllers.end()) return it->second;
    std::shared_ptr<AnimatorController> result;
    if (auto file = m_world.assets().resolve(AssetKind::AnimatorController, asset.path)) {
        std::vector<LoadError> errors;
        if (auto read = AnimatorController::readFile(*file, asset.path, file->string(), m_world.assets(), errors)) {
            result = std::make_shared<AnimatorController>(std::move(*read));
            // Clips are attached while the controller is still mutable, before it is shared as
            // const. A state without a clip path keeps a null clip, which Animator treats as one
            // second long with an empty pose.
            for (auto& layer : result->layers())
                for (auto& state : layer.states)
                    if (!state.clipPath.empty()) state.clip = clip(AnimationClipAsset{state.clipPath});
        } else {
            warnOnce("animator:" + asset.path,
                     "animator \"" + asset.path + "\": " + describeErrors(errors) + "; it will hold still");
        }
    } else {
        warnOnce("animator:" + asset.path,
                 "no animator \"" + asset.path + "\" under assets/animators; it will hold still");
    }
    if (!result) result = std::make_shared<AnimatorController>(asset.path, true);
    m_controllers.emplace(asset.path, result);
    return result;
}

void AnimationSystem::animate(World&, float dt, float) {
    // A stopped clock (time scale 0) stops every animation.
    if (dt <= 0.0f) return;
    // Indexing with size() read on each pass keeps the walk valid if a step adds an animator and
    // the vector reallocates; iterators would not survive that. The added one is reached in the
    // same frame.
    for (std::size_t i = 0; i < m_animators.size(); ++i) {
        Animator* a = m_animators[i].get();
        if (!a || !a->isActiveAndEnabled()) continue;
        m_world.guarded(a, "animate", [a, dt] { a->advance(dt); });
    }
    for (std::size_t i = 0; i < m_animations.size(); ++i) {
        Animation* a = m_animations[i].get();
        if (!a || !a->isActiveAndEnabled()) continue;
        m_world.guarded(a, "animate", [a, dt] { a->advance(dt); });
    }
}

// There is no check for duplicates, so each add needs its remove: a component listed twice would
// advance twice a frame.
void AnimationSystem::add(Animator& animator) { m_animators.emplace_back(&animator); }
void AnimationSystem::remove(Animator& animator) { removeFrom(m_animators, animator); }
void AnimationSystem::add(Animation& animation) { m_animations.emplace_back(&animation); }
void AnimationSystem::remove(Animation& animation) { removeFrom(m_animations, animation); }

}  // namespace engine
