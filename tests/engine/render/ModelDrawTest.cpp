// glTF models in the window: a skinned square drawn where its joint puts it,
// following a turn of the joint from one frame to the next, and a rigid
// part placed by its node. Drawn off the screen and read back pixel by pixel.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <glm/gtc/quaternion.hpp>

#include "RenderTestSupport.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/GlProgram.h"
#include "engine/render/Screenshot.h"
#include "engine/render/WindowRenderer.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/ModelRenderer.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/Light.h"
#include "engine/ui/UiTestWorld.h"
#include "support/GlbBuilder.h"

namespace {

namespace fs = std::filesystem;
constexpr glm::ivec2 kSize{200, 200};

// A unit square from 1 to 2 above its joint "pivot", facing -Z, unlit red; a
// second, rigid square of its own node "tag" 1.5 to the left (glTF +X), unlit blue.
std::vector<std::uint8_t> squares() {
    testing_support::GlbBuilder b;
    const int skinned = b.floats({-0.5f, 1, 0, -0.5f, 2, 0, 0.5f, 1, 0, 0.5f, 2, 0}, "VEC3");
    const int joints = b.ushorts({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "VEC4");
    const int weights = b.floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
    const int indices = b.ushorts({0, 1, 2, 2, 1, 3}, "SCALAR");
    const int rigid = b.floats({-0.25f, -0.25f, 0, -0.25f, 0.25f, 0, 0.25f, -0.25f, 0, 0.25f, 0.25f, 0}, "VEC3");
    b.doc["extensionsUsed"] = {"KHR_materials_unlit"};
    auto unlit = [](std::vector<double> c) {
        return nlohmann::json{{"pbrMetallicRoughness", {{"baseColorFactor", c}}},
                              {"extensions", {{"KHR_materials_unlit", nlohmann::json::object()}}}};
    };
    b.doc["materials"] = {unlit({1, 0, 0, 1}), unlit({0, 0, 1, 1})};
    b.doc["meshes"] = {
        {{"primitives", {{{"attributes", {{"POSITION", skinned}, {"JOINTS_0", joints}, {"WEIGHTS_0", weights}}},
                          {"indices", indices}, {"material", 0}}}}},
        {{"primitives", {{{"attributes", {{"POSITION", rigid}}}, {"indices", indices}, {"material", 1}}}}}};
    b.doc["nodes"] = {{{"name", "Root"}, {"children", {1, 2, 3}}},
                      {{"name", "pivot"}},
                      {{"name", "skin"}, {"mesh", 0}, {"skin", 0}},
                      {{"name", "tag"}, {"mesh", 1}, {"translation", {1.5, 0, 0}}}};
    b.doc["skins"] = {{{"joints", {1}}}};
    return b.bytes();
}

// A lit white floor 8 m square lying on the model's origin, facing up.
std::vector<std::uint8_t> floorModel() {
    testing_support::GlbBuilder b;
    const int positions = b.floats({-4, 0, -4, -4, 0, 4, 4, 0, -4, 4, 0, 4}, "VEC3");
    const int normals = b.floats({0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0}, "VEC3");
    const int indices = b.ushorts({0, 1, 2, 1, 3, 2}, "SCALAR");
    b.doc["materials"] = {{{"pbrMetallicRoughness", {{"baseColorFactor", {1, 1, 1, 1}}}}}};
    b.doc["meshes"] = {{{"primitives", {{{"attributes", {{"POSITION", positions}, {"NORMAL", normals}}},
                                         {"indices", indices}, {"material", 0}}}}}};
    b.doc["nodes"] = {{{"name", "Floor"}, {"mesh", 0}}};
    return b.bytes();
}

struct ModelScene {
    uitest::UiWorld w;
    fs::path root = fs::temp_directory_path() / ("velmorra-model-draw-" + std::to_string(::getpid()));
    std::unique_ptr<engine::render::WindowRenderer> renderer;
    std::unique_ptr<engine::render::OffscreenTarget> target;
    engine::ModelRenderer* model = nullptr;

    explicit ModelScene(const std::vector<std::uint8_t>& bytes = squares()) {
        fs::create_directories(root / "models");
        std::ofstream(root / "models/squares.glb", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        w.world.assets().addRootFront(root);
        renderer = std::make_unique<engine::render::WindowRenderer>(w.world);
        target = std::make_unique<engine::render::OffscreenTarget>(kSize);
        renderer->setSize(kSize);
        w.ui().setScreenSize(glm::vec2(kSize));
        engine::Object& cam = w.world.createObject("Camera");
        cam.transform().setPosition({0, 0, -6});
        cam.addComponent<engine::Camera>().FieldOfView = 60;
        engine::Object& o = w.world.createObject("Squares");
        model = &o.addComponent<engine::ModelRenderer>();
        model->setModel(engine::ModelAsset{"squares"});
    }
    ~ModelScene() {
        engine::render::OffscreenTarget::unbind();
        fs::remove_all(root);
    }
    engine::Object& object() { return *w.world.findByPath("Squares"); }
    engine::render::Pixels draw() {
        w.world.step(1.0 / 60);
        target->bind();
        renderer->drawFrame(w.world, kSize);
        return engine::render::readPixels(kSize);
    }
    // The pixel a point of the world lands on (the camera looks along +Z, +X to the right).
    glm::ivec2 pixelOf(glm::vec3 p) {
        const float f = 1.0f / std::tan(glm::radians(30.0f));
        const float d = p.z + 6.0f;
        return {int(std::lround((p.x * f / d * 0.5f + 0.5f) * kSize.x)), int(std::lround((p.y * f / d * 0.5f + 0.5f) * kSize.y))};
    }
    // The colour drawn where a point of the world lands.
    glm::u8vec4 colourAt(const engine::render::Pixels& pixels, glm::vec3 world) {
        const glm::ivec2 px = pixelOf(world);
        return pixels.at(px.x, px.y);
    }
};

bool isRed(glm::u8vec4 c) { return c.r > 200 && c.g < 40 && c.b < 40; }
bool isBlue(glm::u8vec4 c) { return c.b > 200 && c.r < 40 && c.g < 40; }

TEST(ModelDraw, SkinnedAndRigidPartsLandWhereTheirJointsAndNodesPutThem) {
    VELMORRA_NEEDS_GL(gl);
    ModelScene s;
    ASSERT_TRUE(s.model->model());
    engine::render::Pixels p = s.draw();
    EXPECT_TRUE(isRed(s.colourAt(p, {0, 1.5f, 0}))) << "the skinned square above its joint";
    EXPECT_FALSE(isRed(s.colourAt(p, {1.5f, 0, 0})));
    // glTF's +X is the model's left: the rigid square sits on the engine's -X.
    EXPECT_TRUE(isBlue(s.colourAt(p, {-1.5f, 0, 0}))) << "the rigid square at its node";
    // A quarter turn of the joint about -Z (clockwise seen from the camera) swings it to the right.
    s.model->setNodeTurn("pivot", glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 0, 1)));
    p = s.draw();
    EXPECT_TRUE(isRed(s.colourAt(p, {1.5f, 0, 0}))) << "turned with its joint";
    EXPECT_FALSE(isRed(s.colourAt(p, {0, 1.5f, 0})));
    EXPECT_TRUE(isBlue(s.colourAt(p, {-1.5f, 0, 0}))) << "the rigid part did not follow the joint";
}

TEST(ModelDraw, APlacedModelCarriesItsJointsAndNodesWithIt) {
    VELMORRA_NEEDS_GL(gl);
    ModelScene s;
    ASSERT_TRUE(s.model->model());
    // Moved up, turned a quarter about the view axis (its up now points to the engine's +X) and
    // made half as big: the placement comes before the joint's and the node's own.
    engine::Transform& t = s.object().transform();
    t.setPosition({0, 0.5f, 0});
    t.setRotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 0, 1)));
    t.setLocalScale(glm::vec3(0.5f));
    engine::render::Pixels p = s.draw();
    // The skinned square, 1 to 2 above its joint, now 0.5 to 1 to the right of the placement.
    EXPECT_TRUE(isRed(s.colourAt(p, {0.75f, 0.5f, 0}))) << "the skinned square with the placement";
    EXPECT_FALSE(isRed(s.colourAt(p, {0, 1.25f, 0}))) << "where it would be without the turn";
    // The rigid square, 1.5 to the engine's -X of the model, now 0.75 above the placement.
    EXPECT_TRUE(isBlue(s.colourAt(p, {0, 1.25f, 0}))) << "the rigid square with the placement";
    EXPECT_FALSE(isBlue(s.colourAt(p, {-1.5f, 0.5f, 0}))) << "its node's offset taken after the placement";
    EXPECT_FALSE(isBlue(s.colourAt(p, {-0.75f, 0.5f, 0}))) << "where it would be without the turn";
    // The joint's own turn inside the placement: a quarter turn clockwise (seen from the
    // camera, in the model's space) and the placement's quarter turn take the square under it.
    s.model->setNodeTurn("pivot", glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 0, 1)));
    p = s.draw();
    EXPECT_TRUE(isRed(s.colourAt(p, {0, -0.25f, 0}))) << "turned with its joint inside the placement";
    EXPECT_FALSE(isRed(s.colourAt(p, {0.75f, 0.5f, 0})));
    EXPECT_TRUE(isBlue(s.colourAt(p, {0, 1.25f, 0}))) << "the rigid part did not follow the joint";
}

TEST(ModelDraw, ModelsCountTowardsTheFlushesOfASoftwareRasteriser) {
    VELMORRA_NEEDS_GL(gl);
    ModelScene s;
    ASSERT_TRUE(s.model->model());
    // A software rasteriser shades nothing until the commands are flushed; the models are most
    // of a town's triangles, so they must count like the meshes do. Two triangles a flush here:
    // each of the model's two squares is a flush, and one more goes after the opaque things.
    s.renderer->scene().setFlushTriangles(2);
    s.draw();
    EXPECT_EQ(s.renderer->sceneStats().triangles, 4);
    EXPECT_EQ(s.renderer->sceneStats().flushes, 3);
    // Never flushed mid-frame on a GPU: the same frame goes out whole at the swap.
    s.renderer->scene().setFlushTriangles(0);
    s.draw();
    EXPECT_EQ(s.renderer->sceneStats().flushes, 0);
}

TEST(ModelDraw, AModelTakesTheShadowOfWhatStandsInTheSunOverIt) {
    VELMORRA_NEEDS_GL(gl);
    ModelScene s(floorModel());
    ASSERT_TRUE(s.model->model());
    // Looking straight down on the floor model; the sun shines from the left, low.
    engine::Object& cam = *s.w.world.findByPath("Camera");
    cam.transform().setPosition({0, 12, 0});
    cam.transform().setRotation(engine::Transform::eulerToQuat({90, 0, 0}));
    engine::Object& sun = s.w.world.createObject("Sun");
    sun.transform().setRotation(engine::Transform::eulerToQuat({40, 90, 0}));  // towards +X, downwards
    sun.addComponent<engine::Light>();
    auto white = std::make_shared<engine::Material>("test/white");
    white->setColour({1, 1, 1, 1});
    auto mesh = [&](const char* name, engine::PrimitiveMesh shape, glm::vec3 at, glm::vec3 scale) {
        engine::Object& o = s.w.world.createObject(name);
        o.transform().setPosition(at);
        o.transform().setLocalScale(scale);
        auto& r = o.addComponent<engine::MeshRenderer>();
        r.Mesh = shape;
        r.setSharedMaterial(white);
    };
    // A tower on the floor, and ground well under it so the tower is no ground itself.
    mesh("Tower", engine::PrimitiveMesh::Box, {-2, 2, 0}, {1, 4, 1});
    mesh("Ground", engine::PrimitiveMesh::Plane, {0, -1, 0}, {3, 1, 3});
    const engine::render::Pixels p = s.draw();
    auto* camera = cam.getComponent<engine::Camera>();
    auto brightness = [&](glm::vec3 world) {
        const glm::vec3 px = camera->worldToScreenPoint(world, glm::vec2(kSize));
        const glm::u8vec4 c = p.at(int(px.x), int(px.y));
        return int(c.r) + int(c.g) + int(c.b);
    };
    // The tower's shadow falls to its +X side on the model; the floor's far left is open to the sun.
    const int shadowed = brightness({0.2f, 0, 0}), open = brightness({-3.5f, 0, -3});
    EXPECT_LT(shadowed + 60, open) << "shadow " << shadowed << ", open floor " << open;
    // Beside the shadow, the same floor is as bright as in the open.
    EXPECT_NEAR(brightness({0.2f, 0, 2.5f}), open, 12);
}

}  // namespace
