// Shared materials: one Material per file, so a texture swap repaints every
// renderer naming it; file errors and missing assets end in a warning and a
// magenta stand-in, never a crash.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/AssetRegistry.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/Scene3DSystem.h"

namespace {

namespace fs = std::filesystem;
using engine::Material;
using engine::MeshRenderer;

const std::string kFixtures = std::string(VELMORRA_TEST_FIXTURES) + "/present";

// Returns the component in the world, not a copy, so its address can be compared with the renderer
// a frame refers to.
MeshRenderer& rendererAt(engine::World& world, const char* path) {
    engine::Object* o = world.findByPath(path);
    EXPECT_NE(o, nullptr) << path;
    return *o->getComponent<MeshRenderer>();
}

class SharedMaterial : public ::testing::Test {
protected:
    void SetUp() override {
        world.assets().addRootFront(kFixtures);
        ASSERT_TRUE(world.loadSceneNow("PresentCar"));
        world.step(1.0 / 60);
    }
    // The order of these three members matters. The sink must exist before the scope that installs
    // it, and both come before the world, so they also outlive it and catch what it logs from
    // construction to destruction.
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope{log};
    engine::World world;
};

TEST_F(SharedMaterial, TextureSwapIsSeenByEveryRendererUsingTheMaterial) {
    auto& body = rendererAt(world, "PoliceCar/Body");
    auto& bonnet = rendererAt(world, "PoliceCar/Bonnet");
    auto& wheel = rendererAt(world, "PoliceCar/Wheel");
    auto& s3d = engine::scene3d(world);
    // Compares the pointers, not the contents: one Material object is shared, which is what lets a
    // single swap reach both parts.
    ASSERT_EQ(body.sharedMaterial(), bonnet.sharedMaterial());
    ASSERT_NE(body.sharedMaterial(), wheel.sharedMaterial());
    ASSERT_EQ(body.sharedMaterial()->texture(Material::kMainTex)->path(), "livery_police");

    // What LoadLevel does in family mode: both slots get the off-duty livery.
    auto offDuty = s3d.texture("livery_offduty");
    // Asking by name must give the object the renderers already hold. A newly loaded copy would
    // take the textures and leave the car unchanged.
    auto material = s3d.material(engine::MaterialAsset{"car_body"});
    material->setTexture(Material::kMainTex, offDuty);
    material->setTexture(Material::kEmissionMap, offDuty);

    for (MeshRenderer* r : {&body, &bonnet}) {
        EXPECT_EQ(r->sharedMaterial()->texture(Material::kMainTex), offDuty);
        EXPECT_EQ(r->sharedMaterial()->texture(Material::kEmissionMap), offDuty);
    }
    // Wheel uses another material and had no main texture, so the swap must not reach it.
    EXPECT_EQ(wheel.sharedMaterial()->texture(Material::kMainTex), nullptr);

    // The renderer's view of the frame carries the same material.
    engine::RenderFrame frame;
    s3d.collectFrame(frame, 16.0f / 9.0f);
    int carParts = 0;
    for (const auto& draw : frame.meshes) {
        // Renderers are matched by address, which leaves out Ground and Wheel.
        if (draw.renderer.get() == &body || draw.renderer.get() == &bonnet) {
            ++carParts;
            EXPECT_EQ(draw.material->texture(Material::kMainTex), offDuty);
        }
    }
    // Without this count the loop could find neither part, check nothing and still pass.
    EXPECT_EQ(carParts, 2);
    EXPECT_FALSE(log->containsText("warning"));
}

TEST_F(SharedMaterial, AUniqueCopyNoLongerFollowsTheSharedOne) {
    auto& body = rendererAt(world, "PoliceCar/Body");
    auto& bonnet = rendererAt(world, "PoliceCar/Bonnet");
    // The copy is made before the swap, so it keeps livery_police while the shared material moves
    // on to livery_offduty.
    auto own = bonnet.makeMaterialUnique();
    body.sharedMaterial()->setTexture(Material::kMainTex, engine::scene3d(world).texture("livery_offduty"));
    EXPECT_EQ(body.sharedMaterial()->texture(Material::kMainTex)->path(), "livery_offduty");
    EXPECT_EQ(own->texture(Material::kMainTex)->path(), "livery_police");
    // makeMaterialUnique also puts the copy on the renderer it was called on, and does not just
    // return it.
    EXPECT_EQ(bonnet.sharedMaterial(), own);
}

TEST_F(SharedMaterial, ChangesRaiseTheVersionTheRendererWatches) {
    auto material = rendererAt(world, "PoliceCar/Body").sharedMaterial();
    const auto before = material->version();
    material->setColour({1, 0, 0, 1});
    // The version has to grow, by whatever amount. Code that remembers the last number it saw can
    // then tell that the material changed.
    EXPECT_GT(material->version(), before);
    const auto afterColour = material->version();
    // An unknown slot is refused with false and a logged message. The version must stay put, or a
    // watcher would react to a change that never happened.
    EXPECT_FALSE(material->setTexture("_Albedo", nullptr));
    EXPECT_EQ(material->version(), afterColour) << "a refused slot changes nothing";
    EXPECT_TRUE(log->containsText("has no texture slot \"_Albedo\""));
}

TEST_F(SharedMaterial, FileValuesAreRead) {
    auto plain = rendererAt(world, "PoliceCar/Wheel").sharedMaterial();
    EXPECT_EQ(plain->shading(), engine::MaterialShading::Unlit);
    EXPECT_FLOAT_EQ(plain->colour().g, 0.4f);
    EXPECT_FALSE(plain->isPlaceholder());
    // A renderer naming no material draws plain white.
    auto ground = rendererAt(world, "Ground").sharedMaterial();
    // The default is one shared object as well, so changing it through one renderer would show on
    // others that name no material.
    EXPECT_EQ(ground, engine::scene3d(world).defaultMaterial());
    EXPECT_EQ(ground->colour(), engine::Colour::white());
}

// --- Broken material files -----------------------------------------------------

struct BrokenMaterial {
    const char* name;
    const char* json;
    // Where in the JSON the error must point. It is empty for NotJson, since text that does not
    // parse has no place inside it to name.
    const char* pointer;
    const char* message;  // a fragment of the error
};

class BrokenMaterialFile : public ::testing::TestWithParam<BrokenMaterial> {};

TEST_P(BrokenMaterialFile, IsACheckErrorAndAMagentaStandInAtRunTime) {
    const auto& c = GetParam();
    // The case name is part of the folder, so cases do not overwrite one another's broken.json.
    const fs::path root = fs::temp_directory_path() / ("velmorra-material-" + std::string(c.name));
    fs::create_directories(root / "materials");
    std::ofstream(root / "materials" / "broken.json") << c.json;

    engine::World world;
    world.assets().addRootFront(root);
    world.assets().addRootFront(kFixtures);  // for the textures the good parts name

    std::vector<engine::LoadError> errors;
    // Reads the file directly: on failure the result converts to false and the reasons are added
    // to errors.
    EXPECT_FALSE(Material::readFile(root / "materials" / "broken.json", "broken.json", world.assets(), errors));
    ASSERT_FALSE(errors.empty());
    // Checks the first error; more may follow it without failing the test.
    EXPECT_EQ(errors.front().pointer, c.pointer) << errors.front().text();
    EXPECT_NE(errors.front().message.find(c.message), std::string::npos) << errors.front().text();

    // Capturing starts after the direct read, so the text found below must come from loading the
    // material by name.
    auto log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(log);
    auto material = engine::scene3d(world).material(engine::MaterialAsset{"broken"});
    EXPECT_TRUE(material->isPlaceholder());
    EXPECT_EQ(material->colour(), (engine::Colour{1, 0, 1, 1}));
    EXPECT_TRUE(log->containsText(c.message)) << "the warning says what is wrong";
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(
    Scene3D, BrokenMaterialFile,
    ::testing::Values(
        BrokenMaterial{"UnknownSlot", R"({"kind": "material", "textures": {"_Albedo": "texture:livery_police"}})",
                       "/textures/_Albedo", "unknown texture slot"},
        BrokenMaterial{"MissingTexture", R"({"kind": "material", "textures": {"_MainTex": "texture:nope"}})",
                       "/textures/_MainTex", "no texture asset \"nope\""},
        BrokenMaterial{"SpriteInATextureSlot", R"({"kind": "material", "textures": {"_MainTex": "sprite:ui/lock"}})",
                       "/textures/_MainTex", "expected an asset \"texture:path\""},
        BrokenMaterial{"BadColour", R"({"kind": "material", "colour": 5})", "/colour", "expected a colour"},
        BrokenMaterial{"BadShading", R"({"kind": "material", "shading": "shiny"})", "/shading", "one of \"lit\""},
        BrokenMaterial{"UnknownKey", R"({"kind": "material", "glow": 1})", "/glow", "unknown key \"glow\""},
        BrokenMaterial{"WrongKind", R"({"kind": "mat"})", "/kind", "expected \"material\""},
        BrokenMaterial{"NotJson", R"({"kind": "material",)", "", "invalid JSON"}),
    [](const auto& c) { return std::string(c.param.name); });

// --- Missing assets at run time ------------------------------------------------------

struct MissingAsset {
    const char* name;
    // Requests the asset and says whether what came back is a visible placeholder.
    std::function<bool(engine::Scene3DSystem&)> request;
    // A fragment of the message. It is also used to count, so it has to be specific to the missing
    // asset.
    const char* warning;
};

class MissingAssetAtRunTime : public ::testing::TestWithParam<MissingAsset> {};

TEST_P(MissingAssetAtRunTime, WarnsOnceAndDrawsAPlaceholder) {
    engine::World world;
    world.assets().addRootFront(kFixtures);
    auto log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(log);
    auto& s3d = engine::scene3d(world);
    EXPECT_TRUE(GetParam().request(s3d));
    // Repeats the request in the same world. The system has to remember the failure, or a renderer
    // asking again would log the same warning again.
    EXPECT_TRUE(GetParam().request(s3d)) << "the second request gets the same stand-in";
    // Counts warnings that contain the case's fragment, so an unrelated message does not disturb
    // the result.
    std::size_t warnings = 0;
    for (const auto& r : log->records())
        if (r.level == engine::LogLevel::Warning && r.message.find(GetParam().warning) != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1u);
}

// Samples two pixels of the top row: magenta at x = 0 and black at x = 2. A plain magenta image
// would fail the second.
bool isCheckerboard(const engine::Texture& t) {
    return t.isPlaceholder() && t.pixel(0, 0) == (engine::Colour{1, 0, 1, 1}) &&
           t.pixel(2, 0) == (engine::Colour{0, 0, 0, 1});
}

INSTANTIATE_TEST_SUITE_P(
    Scene3D, MissingAssetAtRunTime,
    ::testing::Values(
        MissingAsset{"Texture", [](engine::Scene3DSystem& s) { return isCheckerboard(*s.texture("cars/gone")); },
                     "no texture \"cars/gone\""},
        MissingAsset{"Sprite",
                     [](engine::Scene3DSystem& s) {
                         auto sprite = s.sprite(engine::SpriteAsset{"ui/gone"});
                         return sprite->isPlaceholder() && isCheckerboard(*sprite->texture());
                     },
                     "no sprite \"ui/gone\""},
        MissingAsset{"UnreadableSprite",
                     [](engine::Scene3DSystem& s) { return s.sprite(engine::SpriteAsset{"ui/notapng"})->isPlaceholder(); },
                     "is not a readable PNG"},
        MissingAsset{"Material",
                     [](engine::Scene3DSystem& s) {
                         auto m = s.material(engine::MaterialAsset{"cars/gone"});
                         return m->isPlaceholder() && m->colour() == engine::Colour{1, 0, 1, 1};
                     },
                     "no material \"cars/gone\""}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(MissingMaterialAtRunTime, ARendererWhoseFileVanishedStillDraws) {
    engine::World world;
    world.assets().addRootFront(kFixtures);
    auto log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(log);
    auto& o = world.createObject("Crate");
    auto& r = o.addComponent<MeshRenderer>();
    r.setMaterial(engine::MaterialAsset{"crates/wood"});
    world.step(1.0 / 60);
    engine::RenderFrame frame;
    // A frame without an active camera holds no meshes, so the renderer could not be seen without
    // one. The camera is added after the step and no other follows, so it must count at once.
    auto& cam = world.createObject("Cam").addComponent<engine::Camera>();
    (void)cam;
    engine::scene3d(world).collectFrame(frame, 1.0f);
    ASSERT_EQ(frame.meshes.size(), 1u);
    EXPECT_TRUE(frame.meshes[0].material->isPlaceholder());
    EXPECT_TRUE(log->containsText("no material \"crates/wood\""));
}

}  // namespace
