#pragma once
// Steps the live animators and clip-list animations once per frame on game
// time (after the per-frame steps and the delayed calls, so parameters set
// this frame take effect this frame), and keeps the world's clips and
// state machines, loaded once and shared. A missing or broken clip or
// animator file is a warning, once per path, and a placeholder.

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Asset.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Handle.h"

namespace engine {

class Animation;
class Animator;
class World;

class AnimationSystem final : public EngineSystem {
public:
    explicit AnimationSystem(World& world);

    std::shared_ptr<const AnimationClip> clip(const AnimationClipAsset& asset);
    std::shared_ptr<const AnimatorController> controller(const AnimatorControllerAsset& asset);
    // The controller of an animator with none named: no parameters and no layers.
    std::shared_ptr<const AnimatorController> emptyController();

    void animate(World& world, float dt, float unscaledDt) override;

    void add(Animator& animator);
    void remove(Animator& animator);
    void add(Animation& animation);
    void remove(Animation& animation);
    std::size_t liveAnimatorCount() const { return m_animators.size(); }

private:
    void warnOnce(const std::string& key, const std::string& message);
    World& m_world;
    std::unordered_map<std::string, std::shared_ptr<const AnimationClip>> m_clips;
    std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> m_controllers;
    std::shared_ptr<const AnimatorController> m_empty;
    std::set<std::string> m_warned;
    std::vector<Ref<Animator>> m_animators;
    std::vector<Ref<Animation>> m_animations;
};

AnimationSystem& animation(World& world);

}  // namespace engine
