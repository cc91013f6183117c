// Which camera draws the world, what it makes of a point, the scene's one
// light, and what the renderer is handed each frame.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/Animator.h"
#include "engine/assets/AssetRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/Scene3DSystem.h"

namespace {

using engine::Camera;
using engine::Object;
using engine::World;

// Builds small worlds, steps them and reads back what drawing would use: the active camera,
// projected points, the lighting and the collected RenderFrame. The camera rule runs from a table
// whose cases change the world between two steps. The frame tests load fixture scenes instead, so
// they add the fixture root before loading. They call collectFrame after a change and compare the
// names, matrices and lighting it filled in.
const std::string kFixtures = std::string(VELMORRA_TEST_FIXTURES) + "/present";

// Cameras "A", "B", "C" are made in that order with the given depths; then the
// case's changes run; the name of the drawing camera (or "") is expected.
struct CameraCase {
    const char* name;
    std::vector<float> depths;
    // Runs after the first step, so it acts on cameras already in a stepped world. The vector
    // follows creation order: c[0] is A, c[1] is B.
    std::function<void(World&, std::vector<Camera*>&)> change;
    const char* expected;
};

class ActiveCameraRule : public ::testing::TestWithParam<CameraCase> {};

TEST_P(ActiveCameraRule, PicksTheEnabledCameraWithTheHighestDepthOnAnActiveObject) {
    World world;
    std::vector<Camera*> cams;
    const char* names[] = {"A", "B", "C"};
    for (std::size_t i = 0; i < GetParam().depths.size(); ++i) {
        auto& cam = world.createObject(names[i]).addComponent<Camera>();
        cam.Depth = GetParam().depths[i];
        cams.push_back(&cam);
    }
    // Taken before the change because a case may destroy a camera, which leaves its raw pointer in
    // cams dangling. The Ref then gives null and the loop at the end passes it over.
    std::vector<engine::Ref<Camera>> refs(cams.begin(), cams.end());
    world.step(1.0 / 60);
    GetParam().change(world, cams);
    // Gives the change a step to take effect before the active camera is read.
    world.step(1.0 / 60);
    Camera* active = Camera::active(world);
    // No active camera becomes an empty name, which is what NoCameraLeft expects.
    EXPECT_EQ(active ? active->object().name() : std::string(), GetParam().expected);
    // Every camera still there agrees with the rule about itself.
    for (const auto& ref : refs)
        if (Camera* c = ref.get()) {
            EXPECT_EQ(c->isActive(), c == active) << c->object().name();
        }
}

INSTANTIATE_TEST_SUITE_P(
    Scene3D, ActiveCameraRule,
    ::testing::Values(
        CameraCase{"HighestDepthWins", {0, 2, 1}, [](World&, auto&) {}, "B"},
        CameraCase{"NegativeDepthsCount", {-3, -1}, [](World&, auto&) {}, "B"},
        CameraCase{"DisabledCameraIsPassedOver", {0, 2, 1}, [](World&, auto& c) { c[1]->setEnabled(false); }, "C"},
        CameraCase{"InactiveObjectIsPassedOver", {0, 2, 1}, [](World&, auto& c) { c[1]->object().setActive(false); }, "C"},
        CameraCase{"InactiveParentIsPassedOver", {0, 2},
                   [](World& w, auto& c) {
                       Object& rig = w.createObject("Rig");
                       w.reparent(c[1]->object(), &rig, true);
                       // B stays active itself and has the higher depth, 2 against 0. Its inactive
                       // parent alone hands the view to A.
                       rig.setActive(false);
                   },
                   "A"},
        CameraCase{"EqualDepthsGoToTheOneEnabledLast", {1, 1, 1},
                   [](World&, auto& c) {
                       // Switching A off and on makes it the camera enabled last among three of
                       // depth 1. Without this the last one made, C, would win.
                       c[0]->object().setActive(false);
                       c[0]->object().setActive(true);
                   },
                   "A"},
        CameraCase{"EqualDepthsWithoutChangesGoToTheLastMade", {1, 1}, [](World&, auto&) {}, "B"},
        CameraCase{"DestroyedCameraIsGone", {0, 5}, [](World& w, auto& c) { w.destroy(c[1]->object()); }, "A"},
        CameraCase{"NoCameraLeft", {0},
                   [](World&, auto& c) { c[0]->setEnabled(false); }, ""},
        CameraCase{"DepthRaisedAtRunTime", {0, 1}, [](World&, auto& c) { c[0]->Depth = 4; }, "A"}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(CameraProjection, PutsPointsWhereTheScreenShowsThem) {
    World world;
    auto& cam = world.createObject("Cam").addComponent<Camera>();
    // The angle spans the height of the view, so the top edge lies 30 degrees above the axis. At
    // distance 10 that is about 5.77 up, which must land on y = 720.
    cam.FieldOfView = 60;
    const glm::vec2 screen(1280, 720);
    const glm::vec3 ahead = cam.worldToScreenPoint({0, 0, 10}, screen);
    EXPECT_NEAR(ahead.x, 640, 1e-3);
    EXPECT_NEAR(ahead.y, 360, 1e-3);
    // z is the distance in front of the camera in world units, not a 0 to 1 depth, and it turns
    // negative behind the camera.
    EXPECT_NEAR(ahead.z, 10, 1e-4);
    // +X is right and +Y up on screen, with the origin at the bottom left.
    EXPECT_GT(cam.worldToScreenPoint({1, 0, 10}, screen).x, 640);
    EXPECT_GT(cam.worldToScreenPoint({0, 1, 10}, screen).y, 360);
    // The top edge of the view at distance 10 lies tan(30°) × 10 above the axis.
    EXPECT_NEAR(cam.worldToScreenPoint({0, std::tan(glm::radians(30.0f)) * 10, 10}, screen).y, 720, 1e-2);
    EXPECT_LT(cam.worldToScreenPoint({0, 0, -5}, screen).z, 0) << "behind the camera";

    // Turned to look along +X, the same rules hold in its own frame.
    cam.transform().setEulerAngles({0, 90, 0});
    // A yaw of 90 degrees turns forward from +Z to +X, so a point 10 along X is at the centre of
    // the screen, 10 away.
    const glm::vec3 turned = cam.worldToScreenPoint({10, 0, 0}, screen);
    EXPECT_NEAR(turned.x, 640, 1e-2);
    EXPECT_NEAR(turned.z, 10, 1e-4);
}

TEST(SceneLight, TheLightEnabledLastLightsTheWorld) {
    World world;
    auto& s3d = engine::scene3d(world);
    EXPECT_FALSE(s3d.lighting().hasLight) << "no light: ambient only";

    auto& sun = world.createObject("Sun").addComponent<engine::Light>();
    // A pitch of 90 degrees tips forward from +Z to -Y, hence the direction.y of -1 at the end.
    sun.transform().setEulerAngles({90, 0, 0});  // straight down
    sun.Intensity = 1.5f;
    sun.Ambient = {0.1f, 0.2f, 0.3f, 1};
    // Made after the sun, so it is the light enabled last and wins although the sun is still on.
    auto& lamp = world.createObject("Lamp").addComponent<engine::Light>();
    lamp.LightColour = {1, 0.5f, 0, 1};

    auto lit = s3d.lighting();
    EXPECT_TRUE(lit.hasLight);
    EXPECT_EQ(lit.colour, lamp.LightColour);
    lamp.setEnabled(false);
    // lit holds the values of the earlier call and has to be fetched again. With the lamp off, the
    // sun's intensity, ambient and direction come back together.
    lit = s3d.lighting();
    EXPECT_FLOAT_EQ(lit.intensity, 1.5f);
    EXPECT_EQ(lit.ambient, sun.Ambient);
    EXPECT_NEAR(lit.direction.y, -1.0f, 1e-5);
}

class RenderFrameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The root has to be in place before the load, because the scene is found by name in the
        // asset roots.
        world.assets().addRootFront(kFixtures);
        ASSERT_TRUE(world.loadSceneNow("PresentCar"));
        world.step(1.0 / 60);
    }
    // Collects a new frame per call, so it shows the world as it is at that moment.
    std::vector<std::string> drawnNames() {
        engine::RenderFrame frame;
        engine::scene3d(world).collectFrame(frame, 16.0f / 9.0f);
        std::vector<std::string> names;
        for (const auto& d : frame.meshes) names.push_back(d.renderer->object().name());
        // Sorted so that the expected lists do not depend on the order in which renderers are
        // collected.
        std::sort(names.begin(), names.end());
        return names;
    }
    World world;
};

TEST_F(RenderFrameFixture, HoldsTheActiveCameraAndOnlyLiveRenderers) {
    engine::RenderFrame frame;
    engine::scene3d(world).collectFrame(frame, 16.0f / 9.0f);
    ASSERT_TRUE(frame.camera);
    EXPECT_EQ(frame.camera->object().name(), "MainCamera");
    EXPECT_EQ(frame.view, frame.camera->viewMatrix());
    EXPECT_TRUE(frame.lighting.hasLight);
    EXPECT_EQ(drawnNames(), (std::vector<std::string>{"Body", "Bonnet", "Ground", "Wheel"}));

    world.findByPath("PoliceCar/Wheel")->getComponent<engine::MeshRenderer>()->setEnabled(false);
    EXPECT_EQ(drawnNames(), (std::vector<std::string>{"Body", "Bonnet", "Ground"}));
    world.findByPath("PoliceCar")->setActive(false);
    EXPECT_EQ(drawnNames(), (std::vector<std::string>{"Ground"}));
    world.findByPath("PoliceCar")->setActive(true);
    // Switching the car back on returns Body and Bonnet but not Wheel, whose own renderer is still
    // disabled. Activating a parent does not undo that.
    EXPECT_EQ(drawnNames(), (std::vector<std::string>{"Body", "Bonnet", "Ground"}));

    world.findByPath("MainCamera")->setActive(false);
    // The frame filled at the start is reused on purpose: collectFrame has to clear the old camera
    // and meshes, not add to them.
    engine::scene3d(world).collectFrame(frame, 1.0f);
    EXPECT_FALSE(frame.camera);
    EXPECT_TRUE(frame.meshes.empty()) << "no camera draws nothing";
}

TEST(RenderFramePose, AnAnimatedModelIsDrawnWithItsPose) {
    World world;
    world.assets().addRootFront(kFixtures);
    ASSERT_TRUE(world.loadSceneNow("PresentFollow"));
    auto* model = world.findByPath("Player/Model");
    ASSERT_NE(model, nullptr);
    model->getComponent<engine::Animator>()->setBool("walk", true);
    // A quarter of the way into the walk's two bob cycles, the model is at the top of its bob.
    for (int i = 0; i < 15; ++i) world.step(1.0 / 60);
    // Fifteen frames are 0.25 s. If the walk had not begun by then, the pose read below would
    // belong to another state.
    ASSERT_TRUE(model->getComponent<engine::Animator>()->isInState("walk"));

    engine::RenderFrame frame;
    engine::scene3d(world).collectFrame(frame, 1.0f);
    ASSERT_EQ(frame.meshes.size(), 1u);
    // Column 3 of the model matrix is its translation, the place where the mesh is drawn.
    const glm::vec3 drawnAt(frame.meshes[0].model[3]);
    const glm::vec3 placedAt = model->transform().position();
    const auto pose = model->getComponent<engine::Animator>()->pose();
    // Rules out a zero offset, with which the next comparison would pass even if the pose were
    // never applied.
    EXPECT_GT(pose.offset.y, 0.01f);
    // The bob is added for drawing and leaves the transform alone, so drawn and placed heights
    // differ by exactly the pose offset.
    EXPECT_NEAR(drawnAt.y - placedAt.y, pose.offset.y, 1e-4);
    EXPECT_NEAR(drawnAt.x, placedAt.x, 1e-4);
}

}  // namespace
