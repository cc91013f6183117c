#pragma once
// A flat 400 m square and cars on it, for the vehicle tests.

#include <string>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleBody.h"

namespace vehicle_test {

constexpr double kFrame = 1.0 / 60.0;

inline engine::Object& makeGround(engine::World& world) {
    engine::Object& o = world.createObject("Ground");
    o.transform().setPosition({0, -0.5f, 0});
    o.addComponent<engine::BoxCollider>().Size = {400, 1, 400};
    return o;
}

// A car body with its wheels, facing +Z (or `yawDegrees` from it), and controller T.
template <class T>
T& makeCar(engine::World& world, const std::string& name, glm::vec3 at, float yawDegrees = 0.0f) {
    engine::Object& o = world.createObject(name);
    o.setTag("PlayerCar");
    o.transform().setPosition(at);
    o.transform().setRotation(engine::Transform::eulerToQuat({0, yawDegrees, 0}));
    o.addComponent<engine::Rigidbody>().Mass = 1000.0f;
    auto& box = o.addComponent<engine::BoxCollider>();
    box.Size = {1.8f, 1.0f, 4.2f};
    box.Centre = {0, 0.9f, 0};
    o.addComponent<engine::VehicleBody>();
    return o.addComponent<T>();
}

inline void run(engine::World& world, double seconds) {
    const int frames = int(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) world.step(kFrame);
}

}  // namespace vehicle_test
