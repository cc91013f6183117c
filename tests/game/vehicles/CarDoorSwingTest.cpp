// The police car's driver door in the gameplay scene: shut while she walks,
// swung open through the fade of getting in, shut while she drives, open for a
// moment as she gets out, then shut again; the model's door node turns with it.

#include <gtest/gtest.h>

#include <cmath>

#include "VehicleTestWorld.h"
#include "engine/scene3d/ModelRenderer.h"
#include "game/vehicles/CarDoorSwing.h"

using vehicletest::Level;

namespace {

// How far the door node stands turned from the car's own axes about +Y, degrees (outwards positive).
float doorTurn(Level& l, engine::ModelRenderer& model) {
    const glm::mat4 m = model.nodeWorldMatrix(model.node("door_L"));
    const glm::vec3 across = glm::inverse(l.vehicle().transform().rotation()) * glm::normalize(glm::vec3(m[0]));
    return glm::degrees(std::atan2(-across.z, across.x));
}

TEST(CarDoorSwing, TheDriversDoorOpensAsSheGetsInAndOutAndShutsBetween) {
    Level l(0, 2);
    engine::Object& body = l.at("PoliceCar/Body");
    auto* swing = body.getComponent<game::CarDoorSwing>();
    auto* model = body.getComponent<engine::ModelRenderer>();
    ASSERT_TRUE(swing && model && model->model());
    l.seconds(0.5);
    EXPECT_FLOAT_EQ(swing->opened(), 0.0f) << "shut while she walks";
    l.standBesideCar();
    ASSERT_TRUE(l.active("GameCanvas/CarIn"));
    l.tap("GameCanvas/CarIn");
    l.seconds(0.5);
    EXPECT_NEAR(swing->opened(), swing->Angle, 1e-3f) << "open through the fade";
    EXPECT_NEAR(std::abs(doorTurn(l, *model)), swing->Angle, 2.0f) << "the model's door turned with it";
    l.seconds(1.0);
    ASSERT_TRUE(l.car->driving());
    EXPECT_FLOAT_EQ(swing->opened(), 0.0f) << "shut while she drives";
    EXPECT_NEAR(doorTurn(l, *model), 0.0f, 2.0f);
    l.tap("DrivingCanvas/CarOut");
    l.seconds(0.4);
    ASSERT_FALSE(l.car->driving());
    EXPECT_GT(swing->opened(), 30.0f) << "open as she gets out";
    l.seconds(1.5);
    EXPECT_FLOAT_EQ(swing->opened(), 0.0f) << "shut behind her";
}

}  // namespace
