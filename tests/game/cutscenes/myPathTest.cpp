// The camera path: its Bezier positions and blended rotations against values
// worked out by hand, and flights of different shapes on a fixture level that
// opens with a fly-over and then the instruction box.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene3d/Camera.h"
#include "engine/settings/SettingsStore.h"
#include "game/core/GameManager.h"
#include "game/cutscenes/myPath.h"

using game::myPath;
using game::Vorl_Point;

namespace {

// One step is a sixtieth of a second. FlightLevel::seconds counts frames on that basis, so a
// change here also needs a change of its factor 60.
constexpr double kFrame = 1.0 / 60.0;

glm::quat yaw(float degrees) { return engine::Transform::eulerToQuat({0, degrees, 0}); }
float yawOf(const glm::quat& q) { return engine::Transform::quatToEuler(q).y; }

// Three points: along x with the default handles (0, 0, -1) and (0, 0, 1), then along z.
std::vector<Vorl_Point> threePoints() {
    // The last two points share a yaw, so the view turns during segment 0 and holds still during
    // segment 1. The height is 10 throughout, so any drift in y is an error of the curve.
    return {Vorl_Point({0, 10, 0}, yaw(0)), Vorl_Point({10, 10, 0}, yaw(90)), Vorl_Point({10, 10, 10}, yaw(90))};
}

// The order of the members matters. The scope is built from the log, and the world comes last, so
// it is built after the capture starts and destroyed before it ends.
struct FlightLevel {
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope{log};
    engine::World world;

    FlightLevel() {
        // The fixture root, the mode and the level number are set before the scene loads, because
        // the level that opens is chosen during the load.
        world.assets().addRootFront(std::string(VELMORRA_TEST_FIXTURES) + "/cutscenes");
        world.settings().setInt("CurrentMode", 0);
        world.settings().setInt("Level", 1);
        EXPECT_TRUE(world.loadSceneNow("MainScene"));
        world.step(kFrame);
    }
    // The manager's static instance would outlive this world. This body runs before the members
    // are destroyed, so the pointer is dropped while the world still exists, and the next
    // FlightLevel in the same process starts without it.
    ~FlightLevel() { game::GameManager::Instance.reset(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }
    // Adding 0.5 rounds to the nearest frame. A difference such as 10.1 - 9.9 can fall just under
    // 0.2, and plain truncation would then give 11 frames instead of 12.
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
    // The path must name an object of the level, as the result is used without a null check.
    // Objects that are switched off have to be found too, since many checks expect false.
    bool active(const char* path) { return world.findByPath(path)->activeInHierarchy(); }
    // A path of our own in this level, flying its own camera.
    myPath& makePath(std::vector<Vorl_Point> points, bool looped = false,
                     game::Vorl_EAfterLoop after = game::Vorl_EAfterLoop::Stop) {
        engine::Object& cameraObject = world.createObject("Test Camera");
        auto& camera = cameraObject.addComponent<engine::Camera>();
        engine::Object& o = world.createObject("Test Path");
        auto& path = o.addComponent<myPath>();
        path.useMainCamera = false;
        // The camera is assigned before the path's first frame. A path that starts without one
        // logs an error and takes the main camera, as the last test shows.
        path.selectedCamera = &camera;
        path.points = std::move(points);
        path.looped = looped;
        path.afterLoop = after;
        frames(1);  // its start
        return path;
    }
};

TEST(CameraPath, BezierPositionsAlongASegment) {
    // The path stands alone with no world: both curve queries work from the points, so no scene is
    // needed.
    myPath path;
    path.points = threePoints();
    // s = 0.25: weights 27/64, 27/64, 9/64, 1/64 on P0 = (0,10,0), P1 = (0,10,1), P2 = (10,10,-1), P3 = (10,10,0).
    struct Case {
        int segment;
        float time;
        glm::vec3 expected;
    };
    // At 0.25, x = (9 * 10 + 1 * 10) / 64 = 1.5625 and z = (27 * 1 - 9 * 1) / 64 = 0.28125. At 0.5
    // the weights are 1/8, 3/8, 3/8, 1/8, so the opposed handles cancel in z. Segment 2 starts at
    // the last point and wraps round to point 0.
    const Case cases[] = {
        {0, 0.0f, {0, 10, 0}},     {0, 0.25f, {1.5625f, 10, 0.28125f}}, {0, 0.5f, {5, 10, 0}},
        {0, 1.0f, {10, 10, 0}},    {0, 2.0f, {10, 10, 0}},  // a linear curve holds its end value past 1
        {1, 0.5f, {10, 10, 5}},    // from (10,10,0) with handle (0,0,1) to (10,10,10) with handle (0,0,-1)
        {2, 0.5f, {5, 10, 5}},     // the closing segment back to the first point
    };
    for (const Case& c : cases) {
        const glm::vec3 at = path.GetBezierPosition(c.segment, c.time);
        EXPECT_NEAR(at.x, c.expected.x, 1e-4f) << "segment " << c.segment << " time " << c.time;
        EXPECT_NEAR(at.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(at.z, c.expected.z, 1e-4f);
    }
}

TEST(CameraPath, RotationsBlendByTheirCurves) {
    myPath path;
    path.points = threePoints();
    // Ease in and out at 0.25 gives 0.15625, which blends yaw 0 and yaw 90 to 13.209 degrees.
    EXPECT_NEAR(yawOf(path.GetLerpRotation(0, 0.25f)), 13.209f, 0.01f);
    // The ease curve 3t² - 2t³ gives exactly 0.5 here. The blend is a normalised linear one, which
    // is why 0.15625 above gives 13.209 degrees and not the 14.06 of an even turn.
    EXPECT_NEAR(yawOf(path.GetLerpRotation(0, 0.5f)), 45.0f, 0.01f);
    EXPECT_NEAR(yawOf(path.GetLerpRotation(0, 1.0f)), 90.0f, 0.01f);

    // A custom curve that reaches 1.5 overshoots the rotation (124.279 degrees) but not the position.
    path.points[0].curveTypeRotation = game::Vorl_ECurveType::Custom;
    // Two keys joined at slope 1.5 form a straight line from 0 to 1.5. With that factor the blend
    // runs past yaw 90: w = -0.5 + 1.5 * 0.7071 = 0.5607 and y = 1.0607, which is 124.279 degrees.
    path.points[0].rotationCurve = {{{0, 0, 1.5f, 1.5f}, {1, 1.5f, 1.5f, 1.5f}}};
    path.points[0].positionCurve = path.points[0].rotationCurve;
    EXPECT_NEAR(yawOf(path.GetLerpRotation(0, 1.0f)), 124.279f, 0.01f);
    const glm::vec3 end = path.GetBezierPosition(0, 1.0f);
    EXPECT_NEAR(end.x, 10.0f, 1e-4f);
    EXPECT_NEAR(end.z, 0.0f, 1e-4f);

    // Opposite signs of the same rotation blend the short way, never through a zero quaternion.
    path.points[1].rotation = -path.points[0].rotation;
    path.points[1].curveTypeRotation = game::Vorl_ECurveType::Linear;
    const glm::quat same = path.GetLerpRotation(1, 0.5f);
    EXPECT_NEAR(glm::length(same), 1.0f, 1e-5f);
}

TEST(CameraPath, TheOpeningFlightHandsOverToTheInstructionBox) {
    FlightLevel level;
    EXPECT_TRUE(level.active("Levels/Police Level 1/Flight Camera"));
    EXPECT_FALSE(level.active("PopupCanvas/InfoBox"));
    // The pointer is fetched once and kept through the flight. The camera object is switched off
    // at the end, not destroyed.
    engine::Object* camera = level.world.findByPath("Levels/Police Level 1/Flight Camera");
    // Two segments of 5 s: halfway through the first after 2.5 s.
    level.seconds(2.5);
    const glm::vec3 mid = camera->transform().position();
    // Near the middle of the segment x moves about 0.05 a frame, so the tolerance is roughly one
    // frame of timing.
    EXPECT_NEAR(mid.x, 5.0f, 0.05f);
    EXPECT_NEAR(mid.z, 0.0f, 0.01f);
    EXPECT_NEAR(yawOf(camera->transform().rotation()), 45.0f, 0.5f);
    // 7.5 s are flown now, halfway through the second segment, where z runs from 0 to 10.
    level.seconds(5.0);
    EXPECT_NEAR(camera->transform().position().z, 5.0f, 0.05f);
    EXPECT_FALSE(level.active("PopupCanvas/InfoBox"));
    // This brings the total to 10.1 s, just past the 10 s flight.
    level.seconds(2.6);
    EXPECT_TRUE(level.active("PopupCanvas/InfoBox"));
    EXPECT_TRUE(level.active("MainCamera"));
    EXPECT_FALSE(level.active("Levels/Police Level 1/Fly-over")) << "the path switches itself off";
    EXPECT_FALSE(level.active("Levels/Police Level 1/Flight Camera")) << "its end list gives the view back";
}

TEST(CameraPath, FlightsOfEveryShapeEnd) {
    struct Case {
        const char* shape;
        std::vector<Vorl_Point> points;
        bool looped;
        game::Vorl_EAfterLoop after;
        float time;
        // An open path of n points has n - 1 segments, so 10 s over three points gives 5 s. A
        // looped one adds the closing segment, giving 10 / 3 s. The zero-time row expects 0.0005
        // s, which is 0.001 s shared by two segments.
        float perSegment;
        double stillPlayingAt;  // seconds after PlayPath; negative: already over by the first check
        double overBy;
    };
    std::vector<Vorl_Point> one = {Vorl_Point({1, 2, 3}, yaw(0))};
    std::vector<Vorl_Point> twins = {Vorl_Point({1, 2, 3}, yaw(0)), Vorl_Point({1, 2, 3}, yaw(0))};
    const Case cases[] = {
        {"three points, open", threePoints(), false, game::Vorl_EAfterLoop::Stop, 10, 5.0f, 9.9, 10.1},
        {"three points, looped, stop", threePoints(), true, game::Vorl_EAfterLoop::Stop, 10, 10.0f / 3, 9.9, 10.1},
        {"one point holds for the flight", one, false, game::Vorl_EAfterLoop::Stop, 4, 4.0f, 3.9, 4.1},
        {"two points in one place", twins, false, game::Vorl_EAfterLoop::Stop, 2, 2.0f, 1.9, 2.1},
        {"no points", {}, false, game::Vorl_EAfterLoop::Stop, 10, 10.0f / -1 * -1, -1, 0.05},
        {"zero time", threePoints(), false, game::Vorl_EAfterLoop::Stop, 0, 0.0005f, -1, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        // A fresh level for each shape keeps a path that has ended, and the log of an earlier
        // case, out of the next one.
        FlightLevel level;
        level.seconds(11.0);  // the level's own fly-over is over
        level.world.findByPath("PopupCanvas/InfoBox/OK")->activeInHierarchy();
        myPath& path = level.makePath(c.points, c.looped, c.after);
        path.PlayPath(c.time);
        // Without points there is no segment to share the time, so the value in that row is not
        // compared.
        if (!c.points.empty()) {
            EXPECT_NEAR(path.timePerSegment, c.perSegment, 1e-4f);
        }
        if (c.stillPlayingAt > 0) {
            level.seconds(c.stillPlayingAt);
            EXPECT_TRUE(path.IsPlaying());
            EXPECT_TRUE(path.object().activeSelf());
            // From 0.1 s before the end to 0.1 s after it: 12 frames in which the flight has to
            // finish.
            level.seconds(c.overBy - c.stillPlayingAt);
        } else {
            level.seconds(c.overBy);
        }
        EXPECT_FALSE(path.IsPlaying());
        EXPECT_FALSE(path.object().activeSelf());
        // The capture began with the level, so this covers its load and its own fly-over as well.
        // Warnings are allowed, errors are not.
        for (const auto& record : level.log->records())
            EXPECT_LT(record.level, engine::LogLevel::Error) << record.message;
    }
}

TEST(CameraPath, PausingHoldsTheCamera) {
    FlightLevel level;
    level.seconds(11.0);
    myPath& path = level.makePath(threePoints());
    path.PlayPath(10);
    level.seconds(2.0);
    path.PausePath();
    EXPECT_TRUE(path.IsPaused());
    // A paused flight reports itself as paused and not as playing, so IsPlaying alone cannot tell
    // a pause from an end.
    EXPECT_FALSE(path.IsPlaying());
    const glm::vec3 held = path.selectedCamera->transform().position();
    const float progress = path.GetCurrentTimeInWaypoint();
    level.seconds(3.0);
    // Exact equality is meant here: even a tiny creep during the 180 paused frames would be a
    // failure.
    EXPECT_EQ(path.selectedCamera->transform().position(), held);
    EXPECT_EQ(path.GetCurrentTimeInWaypoint(), progress);
    path.ResumePath();
    EXPECT_TRUE(path.IsPlaying());
    level.seconds(8.1);  // 10 s of flying in all, plus the pause
    EXPECT_FALSE(path.object().activeSelf());
}

TEST(CameraPath, MissingCameraOrTargetFallsBackWithAnError) {
    FlightLevel level;
    engine::Object& o = level.world.createObject("Bare Path");
    auto& path = o.addComponent<myPath>();
    // Both options are set before the first frame, because the path's start is where a missing
    // camera or target is noticed.
    path.useMainCamera = false;
    path.lookAtTarget = true;
    level.frames(1);
    EXPECT_TRUE(level.log->contains("No camera selected for following path, defaulting to main camera"));
    EXPECT_TRUE(level.log->contains("No target selected to look at, defaulting to normal rotation"));
    // The fallback changes the path's own fields: the camera is filled in although useMainCamera
    // is off, and lookAtTarget is cleared so that later frames don't look for a target.
    EXPECT_TRUE(path.selectedCamera);
    EXPECT_FALSE(path.lookAtTarget);
}

}  // namespace
