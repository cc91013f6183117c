// Every shipped model reads, fits its role's size, and a person has every
// clip the player's state machine plays (by the state's name or its clip's).

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/AssetRegistry.h"
#include "engine/assets/SceneLoader.h"
#include "engine/models/Model.h"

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

}  // namespace
