// A model in a world: the animator's states and the clip-list animation's
// clips play the model's clips by name, joints read back headless at known
// times, nodes turned by game code, and what `velmorra check` says about a
// model whose animator names a clip it does not have.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetRegistry.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/assets/AssetFiles.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/ModelRenderer.h"
#include "engine/scene3d/Scene3DSystem.h"
#include "support/GlbBuilder.h"

namespace {

namespace fs = std::filesystem;
using engine::ModelRenderer;
using engine::World;
// Writes a small arm model with its clip and animator files to a temporary asset root, plays it in
// a World and reads joint positions back without drawing. armFile builds the GLB bytes, armRoot
// lays out the folder, and the ArmInWorld fixture puts one arm at x = 10 with an Animator and a
// ModelRenderer. Tests then drive the animator, a clip list or node turns and compare nodePosition
// with angles worked out by hand. The last test runs the scene and folder checks on the same root
// with faulty files added.
constexpr double kFrame = 1.0 / 60;
constexpr float kPi = 3.14159265f;

// The two-joint arm of the model reader's tests: "bend" turns "upper" a
// quarter about glTF's Z over a second and steps the root 2 along glTF's +X
// (the engine's -X) at 0.5 s; "straight" holds it upright.
std::vector<std::uint8_t> armFile() {
    testing_support::GlbBuilder b;
    const int positions = b.floats({0, 1.5f, 0, 0.1f, 1.5f, 0, 0, 1.6f, 0}, "VEC3");
    // Joint numbers index the skin's joint list, not the nodes. Entry 1 is node 2, "lower", and
    // with a weight of 1 the triangle follows that joint alone.
    const int joints = b.ushorts({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
    const int weights = b.floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
    // Two matrices, stored column by column. The first is the identity for "upper"; the second
    // moves down by 1 to cancel the height of "lower", so the mesh is undistorted at rest.
    const int ibm = b.floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1}, "MAT4");
    const int times = b.floats({0, 1}, "SCALAR");
    // A quaternion holds the sine and cosine of half the angle, so a 90 degree turn uses 45
    // degrees, 0.25 pi.
    const float s = std::sin(0.25f * kPi), c = std::cos(0.25f * kPi);
    // Two keys in x, y, z, w order: no turn, then 90 degrees about Z. In the file this takes (0,
    // 1, 0) to (-1, 0, 0), which is +X in the engine because X is mirrored.
    const int turn = b.floats({0, 0, 0, 1, 0, 0, s, c}, "VEC4");
    const int stepTimes = b.floats({0, 0.5f}, "SCALAR");
    // With STEP interpolation the root stays at 0 until 0.5 s and then jumps to 2, with no slide
    // between.
    const int step = b.floats({0, 0, 0, 2, 0, 0}, "VEC3");
    const int still = b.floats({0, 0, 0, 1, 0, 0, 0, 1}, "VEC4");
    b.doc["meshes"] = {{{"primitives", {{{"attributes", {{"POSITION", positions}, {"JOINTS_0", joints}, {"WEIGHTS_0", weights}}},
                                         {"material", 0}}}}}};
    b.doc["materials"] = {{{"name", "sleeve"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.2, 0.4, 0.8, 1}}}}}};
    // The order is fixed: children, skin joints and animation targets refer to these nodes by
    // position, 0 to 3. Putting a node in between means renumbering them.
    b.doc["nodes"] = {{{"name", "Rig"}, {"children", {1, 3}}},
                      {{"name", "upper"}, {"children", {2}}},
                      {{"name", "lower"}, {"translation", {0, 1, 0}}},
                      {{"name", "body"}, {"mesh", 0}, {"skin", 0}}};
    b.doc["skins"] = {{{"joints", {1, 2}}, {"inverseBindMatrices", ibm}}};
    b.doc["animations"] = {
        {{"name", "bend"},
         {"samplers", {{{"input", times}, {"output", turn}}, {{"input", stepTimes}, {"output", step}, {"interpolation", "STEP"}}}},
         {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "rotation"}}}},
                       {{"sampler", 1}, {"target", {{"node", 0}, {"path", "translation"}}}}}}},
        {{"name", "straight"},
         {"samplers", {{{"input", times}, {"output", still}}}},
         {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "rotation"}}}}}}}};
    return b.bytes();
}

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// An asset root with the arm, a state machine that bends it on "bent", and clip files
// ("bend" holds its end; "reach" names the model's "bend" under another state name).
fs::path armRoot() {
    // The process id keeps test programs running side by side apart. Tests in one process share
    // the folder, so each must remove it when done.
    const fs::path root = fs::temp_directory_path() / ("velmorra-model-" + std::to_string(::getpid()));
    fs::create_directories(root / "models");
    const auto bytes = armFile();
    // Binary mode keeps the bytes as built; text mode may change line endings on some platforms
    // and spoil the file.
    std::ofstream(root / "models/arm.glb", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The clip file gives length and looping but no motion. That comes from the model's clip of
    // the same name, here "bend" from arm/bend.
    write(root / "animation/arm/bend.json", R"({"kind": "clip", "length": 1, "loop": false})");
    write(root / "animation/arm/straight.json", R"({"kind": "clip", "length": 1})");
    write(root / "animators/arm.json", R"({"kind": "animator",
      "parameters": [{"name": "bent", "type": "bool"}],
      "layers": [{"name": "Base", "default": "straight",
        "states": [{"name": "straight", "clip": "clip:arm/straight"}, {"name": "reach", "clip": "clip:arm/bend"}],
        "transitions": [{"from": "straight", "to": "reach", "when": [{"param": "bent", "is": true}], "duration": 0.5}]}]})");
    return root;
}

void run(World& world, int frames) {
    for (int i = 0; i < frames; ++i) world.step(kFrame);
}

void expectNear(glm::vec3 actual, glm::vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

class ArmInWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // The files must be written before the root is added and the components ask for "arm".
        root = armRoot();
        world.assets().addRootFront(root);
        auto& arm = world.createObject("Arm");
        arm.transform().setPosition({10, 0, 0});
        animator = &arm.addComponent<engine::Animator>();
        animator->setController(engine::AnimatorControllerAsset{"arm"});
        renderer = &arm.addComponent<ModelRenderer>();
        renderer->setModel(engine::ModelAsset{"arm"});
        // One step gets the components going, so the tests can read the model and its pose at
        // once.
        run(world, 1);
    }
    void TearDown() override { fs::remove_all(root); }
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    // Declared ahead of the world, so messages the world logs while it is being destroyed still
    // reach the sink.
    engine::ScopedLogSink scope{log};
    fs::path root;
    World world;
    // Not owned: both pointers refer to components of the arm object and are valid as long as it
    // lives in the world.
    engine::Animator* animator = nullptr;
    ModelRenderer* renderer = nullptr;
};

TEST_F(ArmInWorld, AStatePlaysTheModelClipItsClipFileNames) {
    ASSERT_TRUE(renderer->model());
    // Upper turned by a carries "lower" (1 up) to (sin a, cos a); the root steps to x = -2 at half way.
    struct Case {
        float normalizedTime;
        glm::vec3 lower;
    };
    const float q = 0.5f * kPi;
    // At time t the upper joint has turned t times 90 degrees. At 0.25 that is 22.5 degrees, which
    // puts "lower" at x = 10 + 0.383, y = 0.924. At 0.75 it is 67.5 degrees and the root has
    // already stepped, so x = 10 - 2 + 0.924 = 8.924.
    const Case cases[] = {
        {0.0f, {10, 1, 0}},
        {0.25f, {10 + std::sin(0.25f * q), std::cos(0.25f * q), 0}},
        {0.75f, {10 - 2 + std::sin(0.75f * q), std::cos(0.75f * q), 0}},
        {1.0f, {10 - 2 + 1, 0, 0}},
        {1.6f, {10 - 2 + 1, 0, 0}},  // "bend" does not loop: held at its end
    };
    for (const Case& c : cases) {
        animator->play("reach", 0, c.normalizedTime);
        // Works out the pose without a world step, which would move the animator on from the time
        // just set.
        renderer->updatePose();
        EXPECT_TRUE(renderer->playsClips());
        expectNear(renderer->nodePosition("lower"), c.lower, "reach at " + std::to_string(c.normalizedTime));
    }
    EXPECT_FALSE(log->containsText("ModelRenderer")) << "nothing to warn about";
}

TEST_F(ArmInWorld, CrossFadesFollowTheAnimator) {
    animator->setBool("bent", true);
    run(world, 1);  // the transition starts
    ASSERT_TRUE(animator->isInTransition());
    run(world, 15);  // a quarter second into a half-second fade
    const auto& playing = renderer->playing();
    // During a fade the list holds the state being left first and the one being entered second.
    ASSERT_EQ(playing.size(), 2u);
    EXPECT_EQ(playing[0].clip, renderer->model()->findClip("straight"));
    // The state is called "reach", but its clip file is arm/bend, so the model's "bend" plays.
    EXPECT_EQ(playing[1].clip, renderer->model()->findClip("bend"));
    // The fade moves by 1/30, about 0.033, per frame, so the 0.04 tolerance allows for being one
    // frame off.
    EXPECT_NEAR(playing[0].weight, 0.5f, 0.04f);
    EXPECT_NEAR(playing[1].weight, 0.5f, 0.04f);
    // Together with the frames before, this is well past the 0.5 s fade, so the old clip must have
    // left the list.
    run(world, 30);
    ASSERT_EQ(renderer->playing().size(), 1u);
    EXPECT_EQ(renderer->playing()[0].clip, renderer->model()->findClip("bend"));
}

TEST_F(ArmInWorld, AClipListAnimationPlaysClipsByName) {
    // Built inactive, as a scene builds it, so the fields are set before the components wake.
    auto& other = world.createObject("Other");
    other.setActive(false);
    auto& clips = other.addComponent<engine::Animation>();
    clips.Clips = {engine::AnimationClipAsset{"arm/bend"}};
    // Switched off so that the rest pose can be checked before anything plays.
    clips.PlayAutomatically = false;
    auto& model = other.addComponent<ModelRenderer>();
    model.ModelFile = engine::ModelAsset{"arm"};
    other.setActive(true);
    run(world, 1);
    EXPECT_FALSE(model.playsClips()) << "nothing plays yet";
    expectNear(model.nodePosition("lower"), {0, 1, 0}, "rest");
    // The clip list names arm/bend, but playing uses the last part of that path.
    ASSERT_TRUE(clips.play("bend"));
    run(world, 15);  // a quarter second
    // Fifteen frames are a quarter of the one-second clip, so the turn is 22.5 degrees and "lower"
    // is near (0.383, 0.924, 0).
    const float a = 0.25f * 0.5f * kPi;
    EXPECT_TRUE(model.playsClips());
    expectNear(model.nodePosition("lower"), {std::sin(a), std::cos(a), 0}, "a quarter second in");
}

TEST_F(ArmInWorld, GameCodeTurnsNodesOnTopOfThePose) {
    // Given in the engine's axes: -90 degrees about Z takes (0, 1, 0) to (1, 0, 0), so "lower"
    // ends at x = 10 + 1. No step follows, so the turn must show at once.
    renderer->setNodeTurn("upper", glm::angleAxis(-0.5f * kPi, glm::vec3(0, 0, 1)));
    // A node can be named by its full path, as here, or by its bare name, as below.
    expectNear(renderer->nodePosition("Rig/upper/lower"), {11, 0, 0}, "upper turned a quarter");
    renderer->clearNodeTurns();
    expectNear(renderer->nodePosition("lower"), {10, 1, 0}, "cleared");
    // An unknown node gives -1 and a warning, so callers must check before using the result as an
    // index.
    EXPECT_EQ(renderer->node("elbow"), -1);
    EXPECT_TRUE(log->containsText("has no node \"elbow\""));
}

TEST_F(ArmInWorld, TheFrameCarriesTheModelAndItsMaterials) {
    engine::RenderFrame frame;
    auto& cam = world.createObject("Camera");
    cam.addComponent<engine::Camera>();
    run(world, 1);
    engine::scene3d(world).collectFrame(frame, 16.0f / 9.0f);
    ASSERT_EQ(frame.models.size(), 1u);
    ASSERT_EQ(frame.models[0].materials.size(), 1u);
    // The colour comes from the model's own "sleeve" material, as no material was set on the
    // renderer.
    const auto& colour = frame.models[0].materials[0]->colour();
    EXPECT_NEAR(colour.b, 0.8f, 1e-6f);
    // The last column is the translation and holds the arm object's place in the world.
    EXPECT_EQ(frame.models[0].model[3], glm::vec4(10, 0, 0, 1));
}

TEST(ModelCheck, NamesTheStateAModelLacksAndTheBrokenFile) {
    const fs::path root = armRoot();
    // "straight" and "jump" have no clip file, so the state name itself must be a clip of the
    // model. "jump" is not, while "wave" reaches "straight" through its file.
    write(root / "animators/arm_more.json", R"({"kind": "animator", "layers": [{"name": "Base",
        "states": [{"name": "straight"}, {"name": "wave", "clip": "clip:arm/straight"}, {"name": "jump"}]}]})");
    // The Animator sits on the parent and the ModelRenderer on a child, so the check has to match
    // states and model across objects. The slot "coat" is the second fault, as the model has just
    // "sleeve".
    write(root / "scenes/ArmCheck.json", R"({"kind": "scene", "objects": [
        {"name": "Arm", "components": [{"type": "Animator", "Controller": "animator:arm_more"}],
         "children": [{"name": "Mesh", "components": [{"type": "ModelRenderer", "Model": "model:arm",
             "Materials": [{"Slot": "coat", "Material": null}]}]}]}]})");
    World world;
    engine::AssetRegistry assets({root, engine::AssetRegistry::defaultRoot()});
    engine::SceneLoader loader(world, assets);
    auto errors = loader.check(root / "scenes/ArmCheck.json", nullptr);
    std::string all;
    for (const auto& e : errors) all += e.text() + "\n";
    ASSERT_EQ(errors.size(), 2u) << all;
    // Read from the root: first object, its first child, that child's first component, which is
    // the ModelRenderer.
    EXPECT_EQ(errors[0].pointer, "/objects/0/children/0/components/0");
    EXPECT_NE(all.find("has no material \"coat\""), std::string::npos) << all;
    EXPECT_NE(all.find("state \"jump\" plays \"jump\", which model \"arm\" does not have (it has bend, straight)"),
              std::string::npos)
        << all;
    EXPECT_EQ(all.find("\"wave\""), std::string::npos) << "wave plays the model's straight through its clip file";

    // A broken model file is named by the models folder's check.
    std::ofstream(root / "models/cut.glb", std::ios::binary) << "glTF";
    // The four bytes of cut.glb are fewer than the 12 of a GLB header, hence the "too short"
    // error.
    auto folderErrors = engine::checkAssetFolders(root, assets);
    // Searches instead of counting, because the folder check may report other files in this root
    // too.
    bool named = false;
    for (const auto& e : folderErrors) named = named || (e.file.find("cut.glb") != std::string::npos &&
                                                          e.message.find("too short") != std::string::npos);
    EXPECT_TRUE(named);
    fs::remove_all(root);
}

}  // namespace
