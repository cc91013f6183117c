#pragma once
// A module that takes part in the frame (physics, navigation, animation,
// tweens, rendering). The world calls each system at its fixed place in the
// frame; systems are called in the order they were added.

namespace engine {

class World;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Inside each fixed step, after the components' per-physics-step hooks:
    // the physics step and its trigger and collision events.
    virtual void fixedStep(World&, float /*dt*/) {}
    // After the per-frame steps and the due delayed calls and routine steps:
    // animators, navigation agents and tweens.
    virtual void animate(World&, float /*dt*/, float /*unscaledDt*/) {}
    // After the after-update steps.
    virtual void render(World&) {}
    // Just before the objects of a scene are destroyed for a scene load.
    virtual void sceneUnloading(World&) {}
};

}  // namespace engine
