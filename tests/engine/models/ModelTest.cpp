// The glTF reader and the CPU pose sampler on a tiny two-joint arm built
// in memory: poses at known times against values worked out by hand, and
// broken files that must fail with an error naming the file and the place.

#include <gtest/gtest.h>

#include <filesystem>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/models/Model.h"
#include "engine/models/ModelPose.h"
#include "support/GlbBuilder.h"

using engine::ClipSample;
using engine::Model;
using engine::ModelPose;
using testing_support::GlbBuilder;

namespace {

constexpr float kHalf = 0.70710678f;

// Rig (root) > upper (joint, at the origin) > lower (joint, 1 up), and a
// mesh node skinned to them: one triangle near the top follows "lower".
// Clips: "bend" turns upper 90 degrees about glTF's Z over a second
// (linear) and steps Rig 2 along glTF's +X at 0.5 s; "straight" holds
// upper unturned.
struct Arm {
    GlbBuilder b;
    int positions, joints, weights, indices, ibm;

    Arm() {
        positions = b.floats({0, 1.5f, 0, 0.1f, 1.5f, 0, 0, 1.6f, 0}, "VEC3");
        joints = b.ushorts({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
        weights = b.floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
        indices = b.ushorts({0, 1, 2}, "SCALAR");
        // Inverse bind matrices: upper at the origin, lower 1 up (column-major).
        ibm = b.floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,  //
                        1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1},
                       "MAT4");
        const int times = b.floats({0, 1}, "SCALAR");
        const float s = std::sin(0.25f * float(M_PI)), c = std::cos(0.25f * float(M_PI));
        const int turn = b.floats({0, 0, 0, 1, 0, 0, s, c}, "VEC4");
        const int stepTimes = b.floats({0, 0.5f}, "SCALAR");
        const int step = b.floats({0, 0, 0, 2, 0, 0}, "VEC3");
        const int still = b.floats({0, 0, 0, 1, 0, 0, 0, 1}, "VEC4");
        b.doc["meshes"] = {{{"name", "arm"},
                            {"primitives",
                             {{{"attributes", {{"POSITION", positions}, {"JOINTS_0", joints}, {"WEIGHTS_0", weights}}},
                               {"indices", indices},
                               {"material", 0}}}}}};
        b.doc["materials"] = {{{"name", "skin"}, {"pbrMetallicRoughness", {{"baseColorFactor", {1, 0.5, 0.25, 1}}}}}};
        b.doc["nodes"] = {{{"name", "Rig"}, {"children", {1, 3}}},
                          {{"name", "upper"}, {"children", {2}}},
                          {{"name", "lower"}, {"translation", {0, 1, 0}}},
                          {{"name", "body"}, {"mesh", 0}, {"skin", 0}}};
        b.doc["skins"] = {{{"name", "arm"}, {"joints", {1, 2}}, {"inverseBindMatrices", ibm}}};
        b.doc["scenes"] = {{{"nodes", {0}}}};
        b.doc["animations"] = {
            {{"name", "bend"},
             {"samplers", {{{"input", times}, {"output", turn}, {"interpolation", "LINEAR"}},
                           {{"input", stepTimes}, {"output", step}, {"interpolation", "STEP"}}}},
             {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "rotation"}}}},
                           {{"sampler", 1}, {"target", {{"node", 0}, {"path", "translation"}}}}}}},
            {{"name", "straight"},
             {"samplers", {{{"input", times}, {"output", still}}}},
             {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "rotation"}}}}}}}};
    }

    std::shared_ptr<const Model> load(std::string& error) const {
        const auto bytes = b.bytes();
        return Model::readBytes(bytes.data(), bytes.size(), "arm.glb", error);
    }
};

std::shared_ptr<const Model> loadArm() {
    std::string error;
    auto model = Arm().load(error);
    EXPECT_TRUE(model) << error;
    return model;
}

void expectNear(glm::vec3 actual, glm::vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

}  // namespace

TEST(ModelReader, ReadsNodesPathsMaterialsAndClips) {
    auto model = loadArm();
    ASSERT_TRUE(model);
    ASSERT_EQ(model->nodes().size(), 4u);
    EXPECT_EQ(model->nodes()[2].path, "Rig/upper/lower");
    EXPECT_EQ(model->findNode("Rig/upper/lower"), 2);
    EXPECT_EQ(model->findNode("lower"), 2);
    EXPECT_EQ(model->findNode("Rig/lower"), -1);
    EXPECT_EQ(model->findNode("elbow"), -1);
    EXPECT_EQ(model->clipNames(), (std::vector<std::string>{"bend", "straight"}));
    EXPECT_FLOAT_EQ(model->clips()[0].duration, 1.0f);
    ASSERT_EQ(model->materials().size(), 1u);
    EXPECT_EQ(model->materials()[0].baseColour, glm::vec4(1, 0.5f, 0.25f, 1));
    ASSERT_EQ(model->skins().size(), 1u);
    EXPECT_EQ(model->skins()[0].joints, (std::vector<int>{1, 2}));
    EXPECT_TRUE(model->hasSkeleton());
}

TEST(ModelReader, MirrorsIntoTheEngineAxesAndKeepsFacesOutward) {
    auto model = loadArm();
    ASSERT_TRUE(model);
    const auto& prim = model->meshes()[0].primitives[0];
    // glTF's +X (the model's left) is the engine's -X.
    expectNear(prim.positions[1], {-0.1f, 1.5f, 0}, "second vertex");
    // The triangle faced glTF's +Z; after mirroring it still faces +Z by the engine's winding rule.
    const glm::vec3 a = prim.positions[prim.indices[0]], b = prim.positions[prim.indices[1]],
                    c = prim.positions[prim.indices[2]];
    EXPECT_GT(glm::cross(b - a, c - a).z, 0.0f) << "mirroring X leaves Z alone: the face still looks along +Z";
    EXPECT_GT(glm::dot(prim.normals[0], glm::vec3(0, 0, 1)), 0.99f) << "normals made from the rewound faces";
}

struct PoseCase {
    const char* clip;
    float seconds;
    glm::vec3 lower;  // where the "lower" joint is, in the model's space
};

TEST(ModelPose, SamplesJointsAtKnownTimes) {
    auto model = loadArm();
    ASSERT_TRUE(model);
    // Turning upper by a about glTF's Z carries (0, 1, 0) to (-sin a, cos a, 0);
    // mirrored, (sin a, cos a, 0). The step key moves Rig to glTF x = 2 (engine -2) at 0.5 s.
    const PoseCase cases[] = {
        {"bend", 0.0f, {0, 1, 0}},
        {"bend", 0.25f, {std::sin(0.125f * float(M_PI)), std::cos(0.125f * float(M_PI)), 0}},
        {"bend", 0.49f, {std::sin(0.245f * float(M_PI)), std::cos(0.245f * float(M_PI)), 0}},
        {"bend", 0.5f, {-2 + kHalf, kHalf, 0}},
        {"bend", 1.0f, {-2 + 1, 0, 0}},
        {"bend", 3.0f, {-2 + 1, 0, 0}},  // past the end: held
        {"bend", -1.0f, {0, 1, 0}},      // before the start: the first key
        {"straight", 0.5f, {0, 1, 0}},
    };
    for (const PoseCase& c : cases) {
        ModelPose pose(*model);
        pose.sample(*model, model->findClip(c.clip), c.seconds);
        pose.computeMatrices(*model);
        expectNear(glm::vec3(pose.nodeMatrix(2)[3]), c.lower, std::string(c.clip) + " at " + std::to_string(c.seconds));
    }
}

TEST(ModelReader, AnUnweightedJointPastTheSkinBecomesTheFirstJoint) {
    Arm arm;
    // The second vertex names joint 7 with no weight: legal, but never a palette index.
    arm.b.doc["meshes"][0]["primitives"][0]["attributes"]["JOINTS_0"] = arm.b.ushorts({1, 0, 0, 0, 1, 7, 0, 0, 1, 0, 0, 0}, "VEC4");
    std::string error;
    auto model = arm.load(error);
    ASSERT_TRUE(model) << error;
    EXPECT_EQ(model->meshes()[0].primitives[0].joints[1], glm::u16vec4(1, 0, 0, 0));
}

TEST(ModelPose, SkinsVerticesThroughThePalette) {
    auto model = loadArm();
    ASSERT_TRUE(model);
    ModelPose pose(*model);
    pose.computeMatrices(*model);
    const glm::vec4 top(0, 1.5f, 0, 1);
    // At rest the palette is the identity: bind pose in, bind pose out.
    expectNear(glm::vec3(pose.palette(0)[1] * top), {0, 1.5f, 0}, "rest");
    pose.reset(*model);
    pose.sample(*model, model->findClip("straight"), 0.0f);
    pose.local()[1].rotation = glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 0, 1));
    pose.computeMatrices(*model);
    // Upper turned a quarter: the vertex half a metre above lower swings out to x = 1.5.
    expectNear(glm::vec3(pose.palette(0)[1] * top), {1.5f, 0, 0}, "turned");
}

TEST(ModelPose, BlendsClipsByWeight) {
    auto model = loadArm();
    ASSERT_TRUE(model);
    const int bend = model->findClip("bend"), straight = model->findClip("straight");
    struct BlendCase {
        float bendWeight, straightWeight;
        float angle;  // of upper, radians
    };
    // Rig's step key is in "bend" only, so blends with it move Rig by its share; these read
    // the arm at 0.4 s, before the step, where bend has turned 0.4 of a quarter.
    const float at = 0.4f, bent = 0.4f * 0.5f * float(M_PI);
    const BlendCase cases[] = {{1, 0, bent}, {0, 1, 0}, {1, 1, bent / 2}, {3, 1, bent * 3 / 4}, {0, 0, 0}};
    for (const BlendCase& c : cases) {
        ModelPose pose(*model);
        pose.blend(*model, {ClipSample{bend, at, c.bendWeight}, ClipSample{straight, at, c.straightWeight}});
        pose.computeMatrices(*model);
        const float a = c.angle;
        // nlerp is not slerp: between the two it lands within a hair of the even angle.
        const glm::vec3 lower(pose.nodeMatrix(2)[3]);
        EXPECT_NEAR(std::atan2(lower.x, lower.y), a, 2e-3f) << c.bendWeight << " : " << c.straightWeight;
    }
}

// --- Broken files ----------------------------------------------------------

struct BrokenCase {
    const char* what;
    bool onBytes;
    void (*breakIt)(Arm&, std::vector<std::uint8_t>&);
    const char* expected;  // part of the error
};

TEST(ModelReader, RefusesBrokenFilesWithTheFileAndThePlace) {
    const BrokenCase cases[] = {
        {"empty", true, [](Arm&, std::vector<std::uint8_t>& bytes) { bytes.clear(); }, "too short"},
        {"truncated", true, [](Arm&, std::vector<std::uint8_t>& bytes) { bytes.resize(bytes.size() - 9); }, "truncated"},
        {"not glb", true, [](Arm&, std::vector<std::uint8_t>& bytes) { bytes[0] = 'x'; }, "magic"},
        {"chunk too long", true,
         [](Arm&, std::vector<std::uint8_t>& bytes) {
             bytes[12] = 0xff;
             bytes[13] = 0xff;
         },
         "chunk 0"},
        {"accessor missing", false,
         [](Arm& a, std::vector<std::uint8_t>&) { a.b.doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = 40; },
         "POSITION: accessor 40 does not exist"},
        {"accessor past its view", false,
         [](Arm& a, std::vector<std::uint8_t>&) { a.b.doc["accessors"][a.positions]["count"] = 400; },
         "reads past the end of buffer view"},
        {"accessor offset past its view", false,
         [](Arm& a, std::vector<std::uint8_t>&) { a.b.doc["accessors"][a.positions]["byteOffset"] = 36; },
         "accessor 0"},
        {"joint past the skin", false,
         [](Arm& a, std::vector<std::uint8_t>&) { 
             a.b.doc["skins"][0]["joints"] = {1};
             a.b.doc["skins"][0].erase("inverseBindMatrices");
         },
         "names joint 1, past the skin's 1 joints"},
        {"index past the vertices", false,
         [](Arm& a, std::vector<std::uint8_t>&) { a.b.doc["accessors"][a.indices]["count"] = 3, a.b.doc["meshes"][0]["primitives"][0]["indices"] = a.joints; },
         "indices"},
        {"missing buffer", false,
         [](Arm& a, std::vector<std::uint8_t>&) { a.b.doc["bufferViews"][0]["buffer"] = 3; },
         "buffer"},
        {"outside file", false,
         [](Arm& a, std::vector<std::uint8_t>&) {
             a.b.extraBuffers = {{{"byteLength", 36}, {"uri", "../../etc/passwd"}}};
             a.b.doc["bufferViews"][0]["buffer"] = 1;
         },
         "outside file"},
        {"node cycle", false,
         [](Arm& a, std::vector<std::uint8_t>&) { a.b.doc["nodes"][2]["children"] = {0}; },
         "the node hierarchy has a cycle"},
        {"cubic keys", false,
         [](Arm& a, std::vector<std::uint8_t>&) { a.b.doc["animations"][0]["samplers"][0]["interpolation"] = "CUBICSPLINE"; },
         "animation 0 \"bend\" channel 0: CUBICSPLINE interpolation is not supported"},
        {"animation target missing", false,
         [](Arm& a, std::vector<std::uint8_t>&) { a.b.doc["animations"][1]["channels"][0]["target"]["node"] = 9; },
         "animation 1 \"straight\" channel 0: target node 9 does not exist"},
        {"keys without values", false,
         [](Arm& a, std::vector<std::uint8_t>&) { a.b.doc["animations"][0]["samplers"][1]["output"] = a.positions; },
         "3 values for 2 keys"},
        {"skin missing", false,
         [](Arm& a, std::vector<std::uint8_t>&) { a.b.doc["nodes"][3]["skin"] = 2; },
         "node 3 \"body\": skin 2 does not exist"},
    };
    for (const BrokenCase& c : cases) {
        Arm arm;
        // A case breaks the document before the file is made, or the finished file's bytes.
        std::vector<std::uint8_t> bytes;
        if (!c.onBytes) c.breakIt(arm, bytes);
        bytes = arm.b.bytes();
        if (c.onBytes) c.breakIt(arm, bytes);
        std::string error;
        auto model = Model::readBytes(bytes.data(), bytes.size(), "arm.glb", error);
        EXPECT_FALSE(model) << c.what;
        EXPECT_EQ(error.rfind("arm.glb: ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    }
}

// The model reader's fuzz seed is a file the reader takes whole, so the fuzzer starts inside the skin and clip
// code rather than at the header checks (tools/models/make_fuzz_seed.py writes it).
TEST(ModelReader, TheFuzzSeedReachesTheSkinAndBothKindsOfKey) {
    std::string error;
    auto model = engine::Model::readFile(std::filesystem::path(VELMORRA_SOURCE_ROOT) /
                                             "fuzz/corpus/model_reader/skinned_triangle.glb",
                                         "seed", error);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->skins().size(), 1u);
    EXPECT_EQ(model->skins()[0].joints.size(), 2u);
    ASSERT_EQ(model->clips().size(), 1u);
    EXPECT_EQ(model->clips()[0].name, "wave");
    EXPECT_FLOAT_EQ(model->clips()[0].duration, 1.0f);
    ASSERT_EQ(model->clips()[0].channels.size(), 2u);
}
