#pragma once
// A module that takes part in the frame (physics, navigation, animation,
// tweens, rendering). The world calls each system at its fixed place in the
// frame; systems are called in the order they were added.

#include <memory>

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

// Every world gets one instance of each registered system, in `order`
// (physics 100, navigation 200, animation 300, tweens 400, render 900).
// A module registers its system from its own file:
//   static const bool registered = engine::registerSystem(100, [](World& w) { ... });
using SystemFactory = std::unique_ptr<EngineSystem> (*)(World&);
bool registerSystem(int order, SystemFactory factory);

}  // namespace engine
