// The follow camera: where it puts the camera, the look pad turning it and
// the character with it, game code setting the yaw, the static reference,
// and a disabled camera left where game code puts it.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/assets/AssetRegistry.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/kits/FollowCamera.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"

namespace {

using engine::FollowCamera;
using engine::Object;
using engine::World;

const std::string kFixtures = std::string(VELMORRA_TEST_FIXTURES) + "/present";
constexpr double kFrame = 1.0 / 60;

float yawOf(const Object& o) {
    const glm::vec3 f = o.transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

// The same angle, whatever multiple of 360 it was written with.
::testing::AssertionResult sameAngle(float a, float b) {
    float d = std::fmod(a - b, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    if (std::abs(d) < 1e-3f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " and " << b << " are different angles";
}

class FollowCameraFixture : public ::testing::Test {
protected:
    void SetUp() override {
        world.assets().addRootFront(kFixtures);
        ASSERT_TRUE(world.loadSceneNow("PresentFollow"));
        world.addInputSource(input);
        player = world.findByPath("Player");
        cam = world.findByPath("MainCamera")->getComponent<FollowCamera>();
        ASSERT_TRUE(player && cam);
        world.step(kFrame);
    }
    // Where the camera should be for a yaw: behind the player at the distance, up at the height.
    glm::vec3 expectedPosition(float yaw) const {
        const float r = glm::radians(yaw);
        return player->transform().position() + glm::vec3(-std::sin(r) * cam->Distance, cam->Height,
                                                           -std::cos(r) * cam->Distance);
    }
    void look(float x, float y, int frames) {
        input->setAxis("LookX", x);
        input->setAxis("LookY", y);
        for (int i = 0; i < frames; ++i) world.step(kFrame);
        input->setAxis("LookX", 0);
        input->setAxis("LookY", 0);
        world.step(kFrame);
    }
    std::shared_ptr<engine::ScriptedInput> input = std::make_shared<engine::ScriptedInput>();
    World world;
    Object* player = nullptr;
    FollowCamera* cam = nullptr;
};

TEST_F(FollowCameraFixture, SitsBehindTheTargetLookingAtItsHead) {
    EXPECT_EQ(FollowCamera::Instance.get(), cam);
    EXPECT_EQ(cam->Target.get(), player);
    const glm::vec3 at = cam->transform().position();
    const glm::vec3 expected = expectedPosition(90.0f);  // the player stands at (2, 0, 3)
    EXPECT_NEAR(at.x, expected.x, 1e-4);
    EXPECT_NEAR(at.y, expected.y, 1e-4);
    EXPECT_NEAR(at.z, expected.z, 1e-4);
    const glm::vec3 head = player->transform().position() + glm::vec3(0, cam->TargetHeight, 0);
    const glm::vec3 towardsHead = glm::normalize(head - at);
    EXPECT_NEAR(glm::dot(cam->transform().forward(), towardsHead), 1.0f, 1e-5);
}

struct WallCase {
    const char* name;
    bool avoid;        // the camera's AvoidWalls
    float wallX;       // where a wall across the camera's line stands (the player at x 2, the camera at x -3)
    bool moving;       // the wall has a Rigidbody (a car, a door that moves)
    bool pulledIn;     // the camera ends up short of its place
};

class FollowCameraWalls : public FollowCameraFixture, public ::testing::WithParamInterface<WallCase> {};

// The camera at yaw 90 looks from x -3 at her head at (2, 1.5, 3); a wall 0.2 thick
// across that line, or beyond it, or a moving body there.
TEST_P(FollowCameraWalls, AStaticWallBetweenHerAndTheCameraBringsTheCameraIn) {
    const WallCase& c = GetParam();
    cam->AvoidWalls = c.avoid;
    Object& wall = world.createObject("Wall");
    wall.setActive(false);
    wall.transform().setPosition({c.wallX, 2.0f, 3.0f});
    wall.addComponent<engine::BoxCollider>().Size = {0.2f, 4.0f, 6.0f};
    if (c.moving) wall.addComponent<engine::Rigidbody>().IsKinematic = true;
    wall.setActive(true);
    for (int i = 0; i < 3; ++i) world.step(kFrame);
    const glm::vec3 head = player->transform().position() + glm::vec3(0, cam->TargetHeight, 0);
    const glm::vec3 place = expectedPosition(90.0f);
    const glm::vec3 at = cam->transform().position();
    // Always on the line from her head to its place, looking at her head; a wall within the
    // margin behind the camera brings it in too, so the near plane never cuts the wall.
    const glm::vec3 line = glm::normalize(place - head);
    EXPECT_NEAR(glm::dot(glm::normalize(at - head), line), 1.0f, 1e-4);
    EXPECT_NEAR(glm::dot(cam->transform().forward(), -line), 1.0f, 1e-4);
    if (c.pulledIn) {
        // Just this side of the wall's near face (x = wallX + 0.1), the margin short of it along the line.
        const float toFace = (head.x - (c.wallX + 0.1f)) / (head.x - place.x) * glm::length(place - head);
        EXPECT_NEAR(glm::length(at - head), toFace - cam->WallMargin, 1e-3);
        EXPECT_GT(at.x, c.wallX + 0.1f);
    } else {
        EXPECT_NEAR(glm::length(at - place), 0.0f, 1e-4);
    }
}

INSTANTIATE_TEST_SUITE_P(Camera, FollowCameraWalls,
                         ::testing::Values(WallCase{"WallBetween", true, 0.0f, false, true},
                                           WallCase{"WallJustBehindTheCamera", true, -3.2f, false, true},
                                           WallCase{"WallBeyondTheCamera", true, -5.0f, false, false},
                                           WallCase{"AMovingBodyBetween", true, 0.0f, true, false},
                                           WallCase{"NotAskedTo", false, 0.0f, false, false}),
                         [](const ::testing::TestParamInfo<WallCase>& p) { return std::string(p.param.name); });

// A door jamb: a static box beside the camera's line, its near face `gap` metres from the line and
// reaching from x -3.2 to -2.8 around the camera's place (-3, 2, 3), so the line itself misses it.
Object& jambBesideTheCamera(World& world, float gap) {
    Object& jamb = world.createObject("Jamb");
    jamb.setActive(false);
    jamb.transform().setPosition({-3.0f, 2.0f, 3.0f + gap + 0.5f});
    jamb.addComponent<engine::BoxCollider>().Size = {0.4f, 4.0f, 1.0f};
    jamb.setActive(true);
    return jamb;
}

float distanceToBox(glm::vec3 p, glm::vec3 centre, glm::vec3 size) {
    const glm::vec3 outside = glm::max(glm::abs(p - centre) - size * 0.5f, glm::vec3(0.0f));
    return glm::length(outside);
}

TEST_F(FollowCameraFixture, AJambBesideTheLineKeepsTheCameraClearOfIt) {
    struct Case {
        float gap;      // from the line to the jamb's face
        bool pulledIn;  // the camera has to come in
    };
    for (const Case c : {Case{0.15f, true}, Case{0.05f, true}, Case{0.6f, false}}) {
        SCOPED_TRACE("gap " + std::to_string(c.gap));
        World w;
        w.assets().addRootFront(kFixtures);
        ASSERT_TRUE(w.loadSceneNow("PresentFollow"));
        Object* her = w.findByPath("Player");
        auto* camera = w.findByPath("MainCamera")->getComponent<FollowCamera>();
        camera->AvoidWalls = true;
        Object& jamb = jambBesideTheCamera(w, c.gap);
        for (int i = 0; i < 3; ++i) w.step(kFrame);
        const glm::vec3 head = her->transform().position() + glm::vec3(0, camera->TargetHeight, 0);
        const glm::vec3 place(-3.0f, 2.0f, 3.0f);
        const glm::vec3 at = camera->transform().position();
        // On the same line, looking at her head, whatever the walls do.
        EXPECT_NEAR(glm::dot(glm::normalize(at - head), glm::normalize(place - head)), 1.0f, 1e-4);
        EXPECT_NEAR(glm::dot(camera->transform().forward(), glm::normalize(head - at)), 1.0f, 1e-4);
        const float clearance = distanceToBox(at, jamb.transform().position(), {0.4f, 4.0f, 1.0f});
        if (c.pulledIn) {
            EXPECT_GT(camera->pulledIn(), 0.0f);
            EXPECT_GE(clearance, 0.9f * camera->WallMargin) << "the near plane stays out of the jamb";
        } else {
            EXPECT_FLOAT_EQ(camera->pulledIn(), 0.0f);
            EXPECT_NEAR(glm::distance(at, place), 0.0f, 1e-4);
        }
    }
}

// Her walking sideways past the jamb's edge and back: the camera comes in and goes out once each
// way, never back and forth, and goes out no faster than ReturnSpeed.
TEST_F(FollowCameraFixture, PassingAJambMovesTheCameraSmoothly) {
    cam->AvoidWalls = true;
    jambBesideTheCamera(world, 0.1f);
    world.step(kFrame);
    std::vector<float> reach;
    auto walk = [&](float dz, int frames) {
        for (int i = 0; i < frames; ++i) {
            player->transform().setPosition(player->transform().position() + glm::vec3(0, 0, dz));
            world.step(kFrame);
            const glm::vec3 head = player->transform().position() + glm::vec3(0, cam->TargetHeight, 0);
            reach.push_back(glm::distance(cam->transform().position(), head));
        }
    };
    walk(-0.01f, 60);  // away from the jamb: the line leaves its edge
    walk(0.01f, 60);   // and back
    int turns = 0;
    float lastStep = 0.0f;
    for (std::size_t i = 1; i < reach.size(); ++i) {
        const float step = reach[i] - reach[i - 1];
        EXPECT_LE(step, cam->ReturnSpeed * float(kFrame) + 1e-4f) << "frame " << i;
        // The rays meeting the jamb's corner instead of its face move the camera by millimetres; a jump is centimetres.
        if (std::abs(step) < 0.01f) continue;
        if (lastStep != 0.0f && (step > 0.0f) != (lastStep > 0.0f)) ++turns;
        lastStep = step;
    }
    EXPECT_GT(reach[59], reach.front() + 0.1f) << "away from the jamb the camera went back out";
    EXPECT_LE(turns, 1) << "out once, then in once";
}

// An edge a side ray grazes one frame and misses the next: the camera stays in rather than shaking.
TEST_F(FollowCameraFixture, AnEdgeSeenEveryOtherFrameDoesNotShakeTheCamera) {
    cam->AvoidWalls = true;
    Object& jamb = jambBesideTheCamera(world, 0.1f);
    world.step(kFrame);
    const float in = cam->pulledIn();
    ASSERT_GT(in, 0.1f);
    float least = in;
    for (int i = 0; i < 30; ++i) {
        jamb.setActive(i % 2 == 1);
        world.step(kFrame);
        least = std::min(least, cam->pulledIn());
    }
    EXPECT_GE(least, in - cam->ReturnSpeed * float(kFrame) - 1e-4f);

    // Gone for good, the camera goes back out at ReturnSpeed and snap() goes at once.
    jamb.setActive(false);
    world.step(kFrame);
    EXPECT_GT(cam->pulledIn(), 0.0f);
    cam->snap();
    EXPECT_FLOAT_EQ(cam->pulledIn(), 0.0f);
    EXPECT_NEAR(glm::distance(cam->transform().position(), expectedPosition(90.0f)), 0.0f, 1e-4);
}

TEST_F(FollowCameraFixture, TheLookPadTurnsTheYawAndTheCharacterWithIt) {
    ASSERT_FLOAT_EQ(cam->LookSensitivity, 4.0f);
    look(0.5f, 0.0f, 10);  // two degrees a frame for ten frames
    EXPECT_FLOAT_EQ(cam->Yaw, 110.0f);
    EXPECT_TRUE(sameAngle(yawOf(*player), 110.0f));
    const glm::vec3 expected = expectedPosition(110.0f);
    EXPECT_NEAR(glm::distance(cam->transform().position(), expected), 0.0f, 1e-4);

    // So "forward" for her is away from the camera, whichever way it looks.
    const glm::vec3 away = player->transform().position() - cam->transform().position();
    const glm::vec3 flatAway = glm::normalize(glm::vec3(away.x, 0, away.z));
    EXPECT_NEAR(glm::dot(player->transform().forward(), flatAway), 1.0f, 1e-5);

    look(-1.0f, 0.0f, 100);
    EXPECT_FLOAT_EQ(cam->Yaw, -290.0f);
    EXPECT_TRUE(sameAngle(yawOf(*player), 70.0f));
    look(-1.0f, 0.0f, 50);
    EXPECT_TRUE(sameAngle(cam->Yaw, -130.0f));
    EXPECT_LE(std::abs(cam->Yaw), 360.0f) << "many turns do not pile up";
}

TEST_F(FollowCameraFixture, AYawSetByTheGameOrbitsWithoutTurningTheCharacter) {
    const float facing = yawOf(*player);
    cam->Yaw = 200.0f;
    world.step(kFrame);
    EXPECT_FLOAT_EQ(cam->Yaw, 200.0f) << "the value the game wrote is kept as written";
    EXPECT_NEAR(glm::distance(cam->transform().position(), expectedPosition(200.0f)), 0.0f, 1e-4);
    EXPECT_TRUE(sameAngle(yawOf(*player), facing));
}

TEST_F(FollowCameraFixture, AlignWithTargetFacesTheCameraTheWayTheTargetFaces) {
    player->transform().setEulerAngles({0, 45, 0});
    cam->alignWithTarget();
    EXPECT_TRUE(sameAngle(cam->Yaw, 45.0f));
    world.step(kFrame);
    EXPECT_NEAR(glm::distance(cam->transform().position(), expectedPosition(45.0f)), 0.0f, 1e-4);
}

TEST_F(FollowCameraFixture, FollowsTheTargetAsItMoves) {
    player->transform().setPosition({10, 1, -4});
    world.step(kFrame);
    EXPECT_NEAR(glm::distance(cam->transform().position(), expectedPosition(90.0f)), 0.0f, 1e-4);
}

TEST_F(FollowCameraFixture, ADisabledCameraStaysWhereGameCodePutsIt) {
    cam->setEnabled(false);
    const glm::vec3 closeUp(7, 1, 7);
    cam->transform().setPosition(closeUp);
    player->transform().setPosition({0, 0, 0});
    look(1.0f, 0.0f, 5);
    EXPECT_EQ(cam->transform().position(), closeUp);
    EXPECT_FLOAT_EQ(cam->Yaw, 90.0f);
    EXPECT_TRUE(sameAngle(yawOf(*player), 90.0f));
    EXPECT_EQ(FollowCamera::Instance.get(), cam) << "a camera cut keeps the reference";

    cam->setEnabled(true);
    world.step(kFrame);
    EXPECT_NEAR(glm::distance(cam->transform().position(), expectedPosition(90.0f)), 0.0f, 1e-4);
}

TEST_F(FollowCameraFixture, LookingUpAndDownMovesTheHeightWithinItsLimits) {
    const float start = cam->Height;
    look(0.0f, 1.0f, 5);  // dragging up lowers the camera, so the view looks up
    EXPECT_NEAR(cam->Height, start - 5 * cam->HeightSensitivity, 1e-4);
    look(0.0f, -1.0f, 200);
    EXPECT_FLOAT_EQ(cam->Height, cam->MaxHeight);
    look(0.0f, 1.0f, 200);
    EXPECT_FLOAT_EQ(cam->Height, cam->MinHeight);
}

TEST_F(FollowCameraFixture, APausedGameIgnoresTheLookPad) {
    world.time().setTimeScale(0);
    look(1.0f, 1.0f, 10);
    EXPECT_FLOAT_EQ(cam->Yaw, 90.0f);
    EXPECT_TRUE(sameAngle(yawOf(*player), 90.0f));
}

TEST_F(FollowCameraFixture, WithoutTurnTargetOnlyTheCameraTurns) {
    cam->TurnTarget = false;
    look(1.0f, 0.0f, 5);
    EXPECT_FLOAT_EQ(cam->Yaw, 110.0f);
    EXPECT_TRUE(sameAngle(yawOf(*player), 90.0f));
}

TEST_F(FollowCameraFixture, AnUnsetTargetLeavesTheCameraAlone) {
    world.destroy(*player);
    world.step(kFrame);
    const glm::vec3 at = cam->transform().position();
    look(1.0f, 0.0f, 3);
    EXPECT_EQ(cam->transform().position(), at);
    EXPECT_FALSE(cam->Target);
}

TEST_F(FollowCameraFixture, TheReferenceIsTheCameraEnabledLastAndClearsWhenItGoes) {
    auto& second = world.createObject("CarCamera").addComponent<FollowCamera>();
    EXPECT_EQ(FollowCamera::Instance.get(), &second);
    cam->setEnabled(false);
    cam->setEnabled(true);
    EXPECT_EQ(FollowCamera::Instance.get(), cam);
    world.destroy(cam->object());
    world.step(kFrame);
    EXPECT_FALSE(FollowCamera::Instance) << "a destroyed camera reads as unset";
}

TEST(FollowCameraAcrossWorlds, ANewWorldStartsWithoutAReference) {
    {
        World first;
        first.createObject("Cam").addComponent<FollowCamera>();
        ASSERT_TRUE(FollowCamera::Instance);
    }
    World second;
    EXPECT_FALSE(FollowCamera::Instance);
}

}  // namespace
