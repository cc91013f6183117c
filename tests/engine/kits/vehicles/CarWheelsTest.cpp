// A car model's wheels: rolled by the distance the car drives over their
// radius, the front ones turned with the steering, on the shipped police car.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <glm/gtc/constants.hpp>

#include "CarFixture.h"
#include "engine/input/Input.h"
#include "engine/kits/CarWheels.h"
#include "engine/kits/PlayerCarController.h"
#include "engine/scene3d/ModelRenderer.h"

using namespace vehicle_test;

namespace {

class CarWheelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        makeGround(world);
        car = &makeCar<engine::PlayerCarController>(world, "Car", {0, 0.5f, 0});
        engine::Object& body = world.createObject("Body", &car->object());
        body.setActive(false);
        body.transform().setLocalPosition({0, -0.28f, 0});
        model = &body.addComponent<engine::ModelRenderer>();
        model->ModelFile = engine::ModelAsset{"cars/police"};
        wheels = &body.addComponent<engine::CarWheels>();
        body.setActive(true);
        input = std::make_shared<engine::ScriptedInput>();
        world.addInputSource(input);
        run(world, 1.0);  // settle on the springs
    }
    // A node's axis (0 x, 1 y, 2 z) in the car's own space.
    glm::vec3 axis(const char* node, int which) {
        const glm::mat4 m = model->nodeWorldMatrix(model->node(node));
        const glm::vec3 inWorld = glm::normalize(glm::vec3(m[which]));
        return glm::inverse(car->transform().rotation()) * inWorld;
    }
    engine::World world;
    engine::PlayerCarController* car = nullptr;
    engine::ModelRenderer* model = nullptr;
    engine::CarWheels* wheels = nullptr;
    std::shared_ptr<engine::ScriptedInput> input;
};

float wrapped(float a) { return std::remainder(a, 2.0f * glm::pi<float>()); }

TEST_F(CarWheelsTest, TheWheelsRollByTheDistanceDrivenOverTheirRadius) {
    ASSERT_TRUE(model->model());
    EXPECT_NEAR(wrapped(wheels->rolled()), 0.0f, 0.05f) << "at rest";
    const glm::vec3 from = car->transform().position();
    float driven = 0.0f;
    glm::vec3 last = from;
    car->forceThrottle(0.4f);
    for (int i = 0; i < 90; ++i) {
        world.step(kFrame);
        driven += glm::dot(car->transform().position() - last, car->transform().forward());
        last = car->transform().position();
    }
    ASSERT_GT(driven, 1.0f);
    EXPECT_NEAR(wrapped(wheels->rolled() - driven / wheels->WheelRadius), 0.0f, 0.15f);
    // Rolled about the axle: the wheel's up leans forwards by the roll, its axle stays across the car.
    for (const char* wheel : {"wheel_FL", "wheel_RR"}) {
        const glm::vec3 up = axis(wheel, 1);
        EXPECT_NEAR(wrapped(std::atan2(up.z, up.y) - wheels->rolled()), 0.0f, 0.02f) << wheel;
        EXPECT_NEAR(std::abs(axis(wheel, 0).x), 1.0f, 0.02f) << wheel;
    }
}

TEST_F(CarWheelsTest, TheFrontWheelsTurnWithTheSteeringAndTheRearOnesDoNot) {
    input->setAxis("Horizontal", 1.0f);
    run(world, 0.5);
    const float steering = car->getComponent<engine::VehicleBody>()->steering();
    ASSERT_GT(steering, 0.1f) << "steering right";
    const glm::vec3 rear = axis("wheel_RL", 0);
    for (const char* wheel : {"wheel_FL", "wheel_FR"}) {
        // The angle from the rear axle to this one about +Y (positive: turned towards +X).
        const glm::vec3 axle = axis(wheel, 0);
        EXPECT_NEAR(std::atan2(-glm::cross(axle, rear).y, glm::dot(axle, rear)), steering, 0.03f) << wheel;
    }
    for (const char* wheel : {"wheel_RL", "wheel_RR"}) EXPECT_NEAR(axis(wheel, 0).z, 0.0f, 0.02f) << wheel;
}

}  // namespace
