// Baked navigation meshes: a bake loads instead of a build and plans the same
// paths; a bake made from other ground, a damaged or a missing one falls
// back to building; obstacles standing at load are carved into a loaded bake.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <cstdint>
#include <cstring>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"

namespace fs = std::filesystem;
using engine::NavigationSystem;
using engine::Object;
using engine::World;

namespace {

// A yard: 40 m of ground, two walls and a low step, its surface naming the bake "yard".
struct Yard {
    World world;
    NavigationSystem& nav = *world.system<NavigationSystem>();
    Object* ground = nullptr;

    explicit Yard(const fs::path& root, float wallX = 0.0f) {
        world.assets().addRootFront(root);
        ground = &world.createObject("Ground");
        auto& surface = ground->addComponent<engine::NavMeshSurface>();
        surface.BakedMesh = "yard";
        surface.TileSize = 32;
        box({0, -0.5f, 0}, {40, 1, 40});
        box({wallX, 1, 5}, {20, 2, 1});
        box({-wallX, 1, -8}, {16, 2, 1});
        box({12, 0.1f, -2}, {4, 0.2f, 4});
    }
    void box(glm::vec3 at, glm::vec3 size) {
        Object& o = world.createObject("Block", ground);
        o.transform().setPosition(at);
        o.addComponent<engine::BoxCollider>().Size = size;
    }
    // Path lengths between fixed points, for comparing two meshes.
    std::vector<float> routes() {
        std::vector<float> lengths;
        const glm::vec3 points[] = {{-15, 0, 15}, {15, 0, -15}, {0, 0, 0}, {-15, 0, -15}, {12, 0.2f, -2}, {18, 0, 9}};
        for (const auto& from : points)
            for (const auto& to : points) {
                std::vector<glm::vec3> corners;
                float length = -1.0f;
                if (nav.findPath(from, to, corners)) {
                    length = 0.0f;
                    for (std::size_t i = 1; i < corners.size(); ++i) length += glm::length(corners[i] - corners[i - 1]);
                }
                lengths.push_back(length);
            }
        return lengths;
    }
};

class NavBake : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("velmorra-navbake-" + std::to_string(std::random_device{}()));
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path bake() {
        Yard yard(root);
        fs::path written;
        std::string error;
        EXPECT_TRUE(yard.nav.bakeMesh(root, "Yard", written, error)) << error;
        EXPECT_EQ(written, root / "navmesh" / "yard.navmesh");
        return written;
    }
    fs::path root;
};

// Each yard is measured while it is the only world: handles resolve in the world that is current.
struct Made {
    bool baked = false;
    int tiles = 0, polygons = 0;
    std::vector<float> routes;
};

Made make(const fs::path& root, bool useBakes, bool crate) {
    Yard yard(root);
    yard.nav.setUseBakedMeshes(useBakes);
    if (crate) {
        // Across the gap east of the first wall (x 10 to 20 at z 5).
        Object& o = yard.world.createObject("Crate");
        o.transform().setPosition({15, 1, 5});
        o.addComponent<engine::NavMeshObstacle>().Size = {11, 2, 2};
    }
    EXPECT_TRUE(yard.nav.ensureMesh());
    return {yard.nav.meshWasBaked(), yard.nav.tileCount(), yard.nav.polygonCount(), yard.routes()};
}

TEST_F(NavBake, ALoadedBakePlansTheSamePathsAsABuild) {
    bake();
    const Made built = make(root, false, false);
    const Made loaded = make(root, true, false);
    EXPECT_FALSE(built.baked);
    EXPECT_TRUE(loaded.baked);
    EXPECT_EQ(loaded.tiles, built.tiles);
    EXPECT_EQ(loaded.polygons, built.polygons);
    ASSERT_EQ(built.routes.size(), loaded.routes.size());
    for (std::size_t i = 0; i < built.routes.size(); ++i) EXPECT_FLOAT_EQ(built.routes[i], loaded.routes[i]) << "route " << i;
}

TEST_F(NavBake, OtherGroundADamagedOrAMissingBakeIsBuiltInstead) {
    const fs::path file = bake();
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    ASSERT_GT(good.size(), 1000u);
    struct Case {
        const char* name;
        float wallX;                          // the walls moved: other ground
        std::function<void(std::vector<char>&)> damage;  // what happens to the file; null: removed
        const char* said;                     // what the log says
        engine::LogLevel level;
    };
    const Case cases[] = {
        {"walls moved", 3.0f, [](std::vector<char>&) {}, "was baked from other walkable surfaces", engine::LogLevel::Info},
        {"a byte changed", 0.0f, [](std::vector<char>& d) { d[d.size() / 2] ^= 0x5a; }, "is damaged", engine::LogLevel::Warning},
        {"cut short", 0.0f, [](std::vector<char>& d) { d.resize(d.size() / 3); }, "is damaged", engine::LogLevel::Warning},
        {"not a bake", 0.0f, [](std::vector<char>& d) { d.assign(64, 'x'); }, "is not a baked navigation mesh",
         engine::LogLevel::Warning},
        {"missing", 0.0f, nullptr, "there is no baked mesh \"yard\"", engine::LogLevel::Warning},
    };
    for (const Case& c : cases) {
        std::vector<char> bytes = good;
        if (c.damage) {
            c.damage(bytes);
            std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
        } else {
            fs::remove(file);
        }
        auto cap = std::make_shared<engine::CaptureLogSink>();
        engine::ScopedLogSink scope(cap);
        Yard yard(root, c.wallX);
        EXPECT_TRUE(yard.nav.ensureMesh()) << c.name << ": a mesh all the same";
        EXPECT_FALSE(yard.nav.meshWasBaked()) << c.name;
        bool said = false;
        for (const auto& r : cap->records())
            said = said || (r.message.find(c.said) != std::string::npos && r.level == c.level);
        EXPECT_TRUE(said) << c.name;
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(good.data(), std::streamsize(good.size()));
    }
}

// A bake whose checksum is right but whose tile lies about its insides (as a file put into an asset folder by
// hand could) is refused before Detour reads it, and the mesh is built instead. The tile's bytes follow
// Detour's layout: a 100-byte header (polyCount at 24, vertCount at 28, bvNodeCount at 48), the vertices
// (12 bytes each), then the polygons (32 bytes each, a polygon's first vertex index 4 bytes in).
TEST_F(NavBake, ATileThatLiesAboutItsInsidesIsRefused) {
    const fs::path file = bake();
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // magic 8, version 4, source hash 8, checksum 8; then the name's length and name, origin 12, tile width and
    // height 8, max tiles and polygons 8, the tile count 4, and the first tile's size 4.
    std::uint32_t nameLength = 0;
    std::memcpy(&nameLength, good.data() + 28, 4);
    const std::size_t tile = 28 + 4 + nameLength + 12 + 8 + 8 + 4 + 4;
    auto readInt = [&](const std::vector<char>& d, std::size_t at) {
        std::int32_t v;
        std::memcpy(&v, d.data() + at, 4);
        return v;
    };
    const int vertCount = readInt(good, tile + 28);
    ASSERT_GT(vertCount, 0);
    ASSERT_GT(readInt(good, tile + 24), 0) << "the first tile has polygons";
    const std::size_t firstPolygon = tile + 100 + std::size_t(vertCount) * 12;
    struct Case {
        const char* name;
        std::function<void(std::vector<char>&)> lie;
        const char* said;
    };
    auto writeInt = [](std::vector<char>& d, std::size_t at, std::int32_t v) { std::memcpy(d.data() + at, &v, 4); };
    const Case cases[] = {
        {"more vertices than bytes", [&](std::vector<char>& d) { writeInt(d, tile + 28, 1 << 19); }, "more than its bytes hold"},
        {"a negative count", [&](std::vector<char>& d) { writeInt(d, tile + 48, -5); }, "a count out of range"},
        {"a vertex index past the vertices",
         [&](std::vector<char>& d) { d[firstPolygon + 4] = char(0xff), d[firstPolygon + 5] = char(0x7f); },
         "a polygon pointing outside the tile"},
    };
    for (const Case& c : cases) {
        std::vector<char> bytes = good;
        c.lie(bytes);
        // A checksum that matches the lie, as a deliberate file would have.
        std::uint64_t h = 14695981039346656037ull;
        for (std::size_t i = 28; i < bytes.size(); ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
        std::memcpy(bytes.data() + 20, &h, 8);
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
        auto cap = std::make_shared<engine::CaptureLogSink>();
        engine::ScopedLogSink scope(cap);
        Yard yard(root);
        EXPECT_TRUE(yard.nav.ensureMesh()) << c.name << ": a mesh all the same";
        EXPECT_FALSE(yard.nav.meshWasBaked()) << c.name;
        EXPECT_TRUE(cap->containsText(std::string("has a tile that does not hold together (") + c.said + ")"))
            << c.name;
    }
}

TEST_F(NavBake, AnObstacleStandingAtLoadIsCarvedIntoTheBake) {
    bake();
    const Made open = make(root, true, false);
    const Made built = make(root, false, true);
    const Made loaded = make(root, true, true);
    EXPECT_TRUE(loaded.baked);
    for (std::size_t i = 0; i < built.routes.size(); ++i) EXPECT_FLOAT_EQ(built.routes[i], loaded.routes[i]) << "route " << i;
    // From (15, -15) to (18, 9): straight through the gap without the crate, round the west end of the wall with it.
    EXPECT_NEAR(open.routes[11], 24.2f, 0.1f);
    EXPECT_GT(loaded.routes[11], 50.0f);
}

}  // namespace
