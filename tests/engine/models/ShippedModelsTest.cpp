// Every shipped model reads and fits its role's size (a task's prop its triangle
// budget too), and a person has every clip the player's state machine plays (by
// the state's name or its clip's); the station's roller door rolls up into its
// housing and back down.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/AssetRegistry.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/models/Model.h"
#include "engine/scene3d/ModelRenderer.h"

namespace {

namespace fs = std::filesystem;

struct Size {
    const char* model;
    float minHeight, maxHeight;  // metres, the rest pose's top above its origin
    float minLength, maxLength;  // along the model's forward axis
};

const Size kSizes[] = {
    {"people/mother", 1.6f, 1.8f, 0.2f, 0.5f},     {"people/mother_police", 1.6f, 1.85f, 0.2f, 0.5f},
    {"people/husband", 1.7f, 1.95f, 0.2f, 0.5f},   {"people/son", 1.1f, 1.45f, 0.15f, 0.45f},
    {"people/daughter", 1.0f, 1.35f, 0.15f, 0.45f}, {"people/thief", 1.6f, 1.9f, 0.2f, 0.5f},
    {"cars/police", 1.3f, 1.8f, 4.0f, 5.0f},        {"cars/family", 1.3f, 1.8f, 4.0f, 4.8f},
    {"cars/ambulance", 2.2f, 2.8f, 5.0f, 6.0f},     {"cars/bus", 2.8f, 3.4f, 10.0f, 11.2f},
};

fs::path modelFile(const std::string& path) {
    return engine::AssetRegistry::defaultRoot() / "models" / (path + ".glb");
}

TEST(ShippedModels, EachReadsAndFitsItsRole) {
    for (const Size& s : kSizes) {
        std::string error;
        auto model = engine::Model::readFile(modelFile(s.model), s.model, error);
        ASSERT_TRUE(model) << error;
        const glm::vec3 lo = model->boundsMin(), hi = model->boundsMax();
        EXPECT_NEAR(lo.y, 0.0f, 0.05f) << s.model << " stands on the ground";
        EXPECT_GE(hi.y, s.minHeight) << s.model;
        EXPECT_LE(hi.y, s.maxHeight) << s.model;
        EXPECT_GE(hi.z - lo.z, s.minLength) << s.model;
        EXPECT_LE(hi.z - lo.z, s.maxLength) << s.model;
    }
}

// The props a task shows, by role: how big each may be (width along X, height, length along
// the model's forward Z, in metres) and how many triangles it may cost, since the home level is
// the busiest frame a software renderer draws. Every prop is one material, so one draw.
struct PropRole {
    const char* model;
    glm::vec3 minSize, maxSize;
    int maxTriangles;
    bool centred;  // held in a hand: its origin at its middle; otherwise it stands on its origin
};

constexpr int kHandProp = 300, kMat = 100, kFixturePart = 200;

const PropRole kProps[] = {
    {"props/phone", {0.05f, 0.1f, 0.005f}, {0.1f, 0.2f, 0.03f}, kHandProp, true},
    {"props/toothbrush", {0.12f, 0.005f, 0.005f}, {0.25f, 0.03f, 0.04f}, kHandProp, true},
    {"props/toothbrush_cup", {0.05f, 0.15f, 0.05f}, {0.1f, 0.3f, 0.1f}, kHandProp, false},
    {"props/soap", {0.1f, 0.02f, 0.1f}, {0.25f, 0.08f, 0.25f}, kHandProp, false},
    {"props/towel_rail", {0.4f, 0.4f, 0.02f}, {0.8f, 0.8f, 0.15f}, kHandProp, false},
    {"props/bath_towel", {0.5f, 0.3f, 0.02f}, {0.9f, 0.8f, 0.15f}, kHandProp, false},
    {"props/pyjamas", {0.3f, 0.05f, 0.25f}, {0.7f, 0.2f, 0.5f}, kHandProp, false},
    {"props/day_clothes", {0.3f, 0.05f, 0.25f}, {0.7f, 0.2f, 0.5f}, kHandProp, false},
    {"props/dress_hanger", {0.3f, 0.8f, 0.02f}, {0.7f, 1.2f, 0.15f}, kHandProp, false},
    {"props/newspaper", {0.2f, 0.005f, 0.15f}, {0.5f, 0.05f, 0.4f}, kHandProp, false},
    {"props/clothes_heap", {0.3f, 0.1f, 0.4f}, {0.5f, 0.35f, 0.7f}, kHandProp, false},
    {"props/book", {0.15f, 0.02f, 0.2f}, {0.35f, 0.08f, 0.4f}, kHandProp, false},
    {"props/spatula", {0.2f, 0.005f, 0.03f}, {0.4f, 0.04f, 0.12f}, kHandProp, false},
    {"props/toast", {0.1f, 0.01f, 0.08f}, {0.3f, 0.05f, 0.25f}, kHandProp, false},
    {"props/cash", {0.15f, 0.005f, 0.05f}, {0.4f, 0.05f, 0.2f}, kHandProp, false},
    {"props/toilet_lid", {0.35f, 0.01f, 0.4f}, {0.55f, 0.06f, 0.6f}, kFixturePart, false},
    {"props/toilet_lid_up", {0.35f, 0.4f, 0.01f}, {0.55f, 0.6f, 0.08f}, kFixturePart, false},
    {"props/race_flag", {0.4f, 0.3f, 0.01f}, {0.8f, 0.6f, 0.25f}, kHandProp, false},
    {"props/bath_mat", {0.4f, 0.005f, 0.6f}, {0.7f, 0.05f, 1.0f}, kMat, false},
    {"props/exercise_mat", {6.0f, 0.02f, 4.0f}, {10.0f, 0.1f, 8.0f}, kMat, false},
    {"props/finish_line", {4.0f, 0.002f, 0.1f}, {6.0f, 0.03f, 0.6f}, kFixturePart, false},
    {"props/race_post", {0.1f, 1.6f, 0.1f}, {0.5f, 2.4f, 0.5f}, kFixturePart, false},
    {"props/start_tape", {4.0f, 0.6f, 0.02f}, {5.5f, 1.2f, 0.4f}, kFixturePart, false},
};

TEST(ShippedModels, EachTaskPropFitsItsRoleAndBudget) {
    for (const PropRole& r : kProps) {
        std::string error;
        auto model = engine::Model::readFile(modelFile(r.model), r.model, error);
        ASSERT_TRUE(model) << error;
        const glm::vec3 lo = model->boundsMin(), hi = model->boundsMax(), size = hi - lo;
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(size[axis], r.minSize[axis]) << r.model << " axis " << axis;
            EXPECT_LE(size[axis], r.maxSize[axis]) << r.model << " axis " << axis;
        }
        if (r.centred)
            EXPECT_NEAR((lo.y + hi.y) / 2, 0.0f, 0.01f) << r.model << " is held by its middle";
        else
            EXPECT_NEAR(lo.y, 0.0f, 0.005f) << r.model << " stands on its origin";
        std::size_t triangles = 0;
        for (const auto& mesh : model->meshes())
            for (const auto& primitive : mesh.primitives) triangles += primitive.indices.size() / 3;
        EXPECT_GT(triangles, 0u) << r.model;
        EXPECT_LE(triangles, std::size_t(r.maxTriangles)) << r.model;
        EXPECT_EQ(model->materials().size(), 1u) << r.model << " draws in one go";
    }
}

TEST(ShippedModels, EveryPersonPlaysEveryStateOfThePlayersStateMachine) {
    const engine::AssetRegistry assets;
    std::vector<engine::LoadError> errors;
    auto controller = engine::AnimatorController::readFile(*assets.resolve(engine::AssetKind::AnimatorController, "player"),
                                                           "player", "player.json", assets, errors);
    ASSERT_TRUE(controller);
    for (const auto& entry : fs::directory_iterator(engine::AssetRegistry::defaultRoot() / "models/people")) {
        std::string error;
        auto model = engine::Model::readFile(entry.path(), entry.path().filename().string(), error);
        ASSERT_TRUE(model) << error;
        EXPECT_TRUE(model->hasSkeleton()) << entry.path();
        EXPECT_LE(model->skins()[0].joints.size(), 48u);
        for (const auto& layer : controller->layers())
            for (const auto& state : layer.states) {
                const std::string clip = state.clipPath.empty() ? "" : engine::AnimationClip::nameOf(state.clipPath);
                EXPECT_TRUE(model->findClip(state.name) >= 0 || model->findClip(clip) >= 0)
                    << entry.path().filename() << " lacks " << state.name;
            }
        // The hands, for props held in them, and the head, for hats.
        EXPECT_GE(model->findNode("hand.R"), 0);
        EXPECT_GE(model->findNode("head"), 0);
    }
}

TEST(ShippedModels, ThePoliceCarHasTheNodesTheGameMoves) {
    std::string error;
    auto car = engine::Model::readFile(modelFile("cars/police"), "cars/police", error);
    ASSERT_TRUE(car) << error;
    for (const char* node : {"body", "door_L", "door_R", "wheel_FL", "wheel_FR", "wheel_RL", "wheel_RR", "siren_L", "siren_R"})
        EXPECT_GE(car->findNode(node), 0) << node;
    bool livery = false;
    for (const auto& m : car->materials()) livery = livery || m.name == "body";
    EXPECT_TRUE(livery) << "the body's material slot takes the livery";
    // The left door is on the car's left: the engine's -X.
    EXPECT_LT(car->nodes()[std::size_t(car->findNode("door_L"))].translation.x, 0.0f);
}

// The roller door's curtain is four panels 0.625 m high under a housing whose underside is
// 2.5 m up; over the 2 s of "open" the curtain rises 1.25 m a second and each panel stops once
// it is inside the housing (its foot at 2.5 m), so the opening clears from the top down.
constexpr float kPanel = 0.625f, kHousing = 2.5f;

float panelFoot(int panel, float openedSeconds) { return std::min(kHousing, panel * kPanel + 1.25f * openedSeconds); }

struct RollerDoor : ::testing::Test {
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope{log};
    engine::World world;
    engine::Animator* animator = nullptr;
    engine::ModelRenderer* door = nullptr;

    void SetUp() override {
        auto& o = world.createObject("StationDoor");
        o.transform().setPosition({46, 0, -39.5f});
        animator = &o.addComponent<engine::Animator>();
        animator->setController(engine::AnimatorControllerAsset{"roller_door"});
        door = &o.addComponent<engine::ModelRenderer>();
        door->setModel(engine::ModelAsset{"town/roller_door"});
        seconds(1.0 / 60);
        ASSERT_TRUE(door->model());
    }
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) world.step(1.0 / 60);
    }
    float foot(int panel) { return door->nodePosition("panel_" + std::to_string(panel)).y; }
};

TEST_F(RollerDoor, OpenRollsTheCurtainUpIntoTheHousing) {
    struct Case {
        const char* state;
        float normalizedTime;
        float opened;  // seconds of rolling up that the pose shows
    };
    const Case cases[] = {
        {"closed", 0.0f, 0.0f}, {"open", 0.0f, 0.0f},   {"open", 0.2f, 0.4f},   {"open", 0.5f, 1.0f},
        {"open", 1.0f, 2.0f},   {"open", 1.7f, 2.0f},   // held up once rolled
        {"closing", 0.2f, 1.6f}, {"closing", 0.5f, 1.0f}, {"closing", 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        animator->play(c.state, 0, c.normalizedTime);
        door->updatePose();
        for (int p = 0; p < 4; ++p)
            EXPECT_NEAR(foot(p), panelFoot(p, c.opened), 1e-3f) << c.state << " at " << c.normalizedTime << ", panel " << p;
    }
}

TEST_F(RollerDoor, TheOpenFlagRaisesItAndClearingItLowersIt) {
    animator->setBool("Open", true);
    seconds(2.2);
    EXPECT_TRUE(animator->isInState("open"));
    // Up: the curtain's foot is at the housing, clear of a patrol car's roof lights.
    EXPECT_NEAR(foot(0), kHousing, 1e-3f);
    animator->setBool("Open", false);
    seconds(1.0);
    EXPECT_TRUE(animator->isInState("closing"));
    EXPECT_NEAR(foot(0), kHousing - 1.25f, 0.05f) << "half way down after a second";
    seconds(1.2);
    EXPECT_TRUE(animator->isInState("closed"));
    for (int p = 0; p < 4; ++p) EXPECT_NEAR(foot(p), p * kPanel, 1e-3f) << "shut, panel " << p;
    // Every state found its clip in the model: nothing warned of a missing one.
    for (const auto& r : log->records()) EXPECT_LT(r.level, engine::LogLevel::Warning) << r.message;
}

}  // namespace
