// Particle effects: play state through activation, play and stop with and
// without children, the checkpoint marker's pulsing glow, and a simulation
// that repeats exactly and stops with game time.

#include <gtest/gtest.h>

#include "engine/assets/AssetRegistry.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/scene3d/ParticleSystem.h"

namespace {

using engine::ParticleSystem;
using engine::World;

// Put at the front of the asset roots, so the scene and its assets are found here by name.
const std::string kFixtures = std::string(VELMORRA_TEST_FIXTURES) + "/present";
constexpr double kFrame = 1.0 / 60;

// Advances the world by whole frames. The count is rounded, not truncated, because a quotient such
// as 0.5 / (1/60) may land just under 30 and would lose a frame; 0.5 s gives 30 steps and 0.2 s
// gives 12.
void run(World& world, double seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) world.step(kFrame);
}

// Loads the scene before each test and leaves the marker as the scene has it, inactive. Tests
// switch it on themselves, so each one controls the moment play begins.
class MarkerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        world.assets().addRootFront(kFixtures);
        ASSERT_TRUE(world.loadSceneNow("PresentMarker"));
        marker = world.findByPath("Checkpoint");
        ASSERT_NE(marker, nullptr);
    }
    // An empty path means the marker itself, any other path is relative to it. The path must name
    // an object that has a ParticleSystem, since neither lookup is checked here.
    ParticleSystem& at(const char* path) {
        auto* o = path[0] ? world.findByPath(std::string("Checkpoint/") + path) : marker;
        return *o->getComponent<ParticleSystem>();
    }
    // The order is marker, Ring, Spark, and the expected vectors in the tests rely on it.
    std::vector<bool> playing() { return {at("").isPlaying(), at("Ring").isPlaying(), at("Spark").isPlaying()}; }
    World world;
    engine::Object* marker = nullptr;
};

TEST_F(MarkerFixture, AMarkerSwitchedOnStartsGlowing) {
    world.step(kFrame);
    EXPECT_EQ(playing(), (std::vector<bool>{false, false, false})) << "inactive in the scene";
    marker->setActive(true);
    // No step lies between the activation and this check, so play has to begin inside setActive
    // itself, for the marker and for its child Ring.
    EXPECT_EQ(playing(), (std::vector<bool>{true, true, false})) << "Spark does not play on enable";
    run(world, 0.5);
    EXPECT_GT(at("").particleCount(), 0u);
    EXPECT_GT(at("").glow(), 0.0f);
    EXPECT_EQ(at("Ring").glow(), 0.0f) << "only the marker look glows";
}

// One action applied to the marker's system while the state is {true, true, false}. An entry that
// differs from that state shows what the action reached.
struct StopCase {
    const char* name;
    std::function<void(ParticleSystem& root)> action;
    std::vector<bool> expected;  // marker, ring, spark
};

class MarkerStop : public MarkerFixture, public ::testing::WithParamInterface<StopCase> {};

// Starts from the state that activation leaves behind: marker and Ring playing, Spark not.
// StopAlone must therefore leave Ring at true, and PlayAlone must leave Spark at false, while the
// variants with children change all three to the same value.
TEST_P(MarkerStop, ReachesTheChildrenOnlyWhenAsked) {
    marker->setActive(true);
    run(world, 0.2);
    GetParam().action(at(""));
    EXPECT_EQ(playing(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Scene3D, MarkerStop,
    ::testing::Values(StopCase{"StopWithChildren", [](ParticleSystem& p) { p.stop(true); }, {false, false, false}},
                      StopCase{"StopAlone", [](ParticleSystem& p) { p.stop(false); }, {false, true, false}},
                      StopCase{"PlayWithChildren", [](ParticleSystem& p) { p.play(true); }, {true, true, true}},
                      StopCase{"PlayAlone", [](ParticleSystem& p) { p.play(false); }, {true, true, false}},
                      StopCase{"StopThenPlayAgain",
                               [](ParticleSystem& p) {
                                   // Stopping the whole tree first makes the lone play visible:
                                   // only the marker comes back, and Ring stays stopped although
                                   // it was playing before.
                                   p.stop(true);
                                   p.play(false);
                               },
                               {true, false, false}}),
    [](const auto& c) { return std::string(c.param.name); });

// Separates three states: playing, stopped with particles still out, and finished. isPlaying turns
// false at the stop, while isAlive holds until the last particle is gone.
TEST_F(MarkerFixture, StoppedParticlesLiveOutTheirLivesUnlessCleared) {
    marker->setActive(true);
    run(world, 1.0);
    auto& p = at("");
    const auto before = p.particleCount();
    // Needs a fair number of particles, so that 0.1 s later some have died and some remain; the
    // two checks after the stop depend on both.
    ASSERT_GT(before, 5u);
    p.stop(false);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_TRUE(p.isAlive());
    run(world, 0.1);
    EXPECT_GT(p.particleCount(), 0u);
    EXPECT_LT(p.particleCount(), before) << "none are added after a stop";
    run(world, 1.3);  // longer than the longest life (1.2 × StartLifetime)
    EXPECT_EQ(p.particleCount(), 0u);
    EXPECT_FALSE(p.isAlive());

    // Ring is still playing here, because the marker was stopped without its children. Clearing
    // must empty it at once, so no step is run before the count is read.
    auto& ring = at("Ring");
    ring.stop(false, ParticleSystem::StopBehaviour::StopEmittingAndClear);
    EXPECT_EQ(ring.particleCount(), 0u);
}

TEST_F(MarkerFixture, DeactivationClearsAndTheNextActivationStartsAfresh) {
    marker->setActive(true);
    run(world, 0.5);
    marker->setActive(false);
    EXPECT_EQ(at("").particleCount(), 0u);
    EXPECT_FALSE(at("").isPlaying());
    EXPECT_EQ(at("").glow(), 0.0f);
    marker->setActive(true);
    EXPECT_TRUE(at("").isPlaying());
    EXPECT_FLOAT_EQ(at("").time(), 0.0f);
}

// The glow is dim at the start of each pulse and brightest half a pulse in;
// it eases in over the first quarter second after play.
struct GlowAt {
    double seconds;
    float expected;
};

// The expected values fit a one second pulse between 0.4 and 1.0: dimmest at 1.0 and 2.0 s,
// brightest at 0.5 and 1.5 s, and halfway at 1.25 s, where (0.4 + 1.0) / 2 = 0.7. Every sample
// lies past the ease-in, so that does not lower any of them.
class MarkerGlow : public MarkerFixture, public ::testing::WithParamInterface<GlowAt> {};

TEST_P(MarkerGlow, PulsesBetweenItsLimits) {
    marker->setActive(true);
    run(world, GetParam().seconds);
    EXPECT_NEAR(at("").glow(), GetParam().expected, 0.03f) << "at " << GetParam().seconds << " s";
}

INSTANTIATE_TEST_SUITE_P(Scene3D, MarkerGlow,
                         ::testing::Values(GlowAt{0.5, 1.0f}, GlowAt{1.0, 0.4f}, GlowAt{1.25, 0.7f}, GlowAt{1.5, 1.0f},
                                           GlowAt{2.0, 0.4f}),
                         // Named by the time: the printed case would include its padding bytes.
                         [](const ::testing::TestParamInfo<GlowAt>& param) {
                             // GoogleTest names must be unique and may not contain a decimal
                             // point, so the time is given in whole milliseconds: 1.25 becomes
                             // At1250ms.
                             return "At" + std::to_string(static_cast<int>(param.param.seconds * 1000)) + "ms";
                         });

// The stop comes at the peak of the pulse. After 0.1 s the glow must be strictly between off and
// full, and after 0.3 s in all it must be exactly zero, not merely small.
TEST_F(MarkerFixture, AStoppedMarkerFadesOut) {
    marker->setActive(true);
    run(world, 0.5);
    at("").stop();
    run(world, 0.1);
    const float fading = at("").glow();
    EXPECT_GT(fading, 0.0f);
    EXPECT_LT(fading, 1.0f);
    run(world, 0.2);
    EXPECT_EQ(at("").glow(), 0.0f);
}

TEST_F(MarkerFixture, GameTimeStoppedFreezesTheEffect) {
    marker->setActive(true);
    run(world, 0.4);
    const auto count = at("").particleCount();
    const float glow = at("").glow();
    // front() needs at least one live particle, which is why the effect runs for 0.4 s before the
    // values are recorded.
    const auto firstHeight = at("").particles().front().position.y;
    // The world is still stepped 60 times after this, but with no game time passing. The
    // comparisons are exact because nothing may move even slightly.
    world.time().setTimeScale(0);
    run(world, 1.0);
    EXPECT_EQ(at("").particleCount(), count);
    EXPECT_EQ(at("").glow(), glow);
    EXPECT_EQ(at("").particles().front().position.y, firstHeight);
}

// Builds a new world on each call, so two runs share nothing but the seed. The particles are
// returned by value and outlive the local world.
std::vector<engine::Particle> simulateOnce(int seed) {
    World world;
    // Set up before the first activation, which starts it playing from its seed.
    auto& o = world.createDetachedObject("Fx");
    auto& p = o.addComponent<ParticleSystem>();
    p.Seed = seed;
    p.EmissionRate = 30;
    world.attach(o, nullptr);
    run(world, 0.5);
    return p.particles();
}

TEST(ParticleSimulation, RepeatsExactlyFromTheSameSeed) {
    const auto a = simulateOnce(4), b = simulateOnce(4), c = simulateOnce(5);
    // The sizes must match before the loop, which indexes b with a's range. The check for an empty
    // result keeps the loop from passing without comparing anything.
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].lifetime, b[i].lifetime);
    }
    // A difference in size already settles the question and keeps the loop from running, so c is
    // never indexed past its end.
    bool differs = a.size() != c.size();
    for (std::size_t i = 0; !differs && i < a.size(); ++i) differs = a[i].position != c[i].position;
    EXPECT_TRUE(differs) << "another seed, other particles";
}

// The expected count is rate × seconds, limited by max: 20 × 0.5 gives 10, 1000 × 1 is held at 5,
// and a max of 0 allows none.
struct EmissionCase {
    const char* name;
    float rate;
    int max;
    double seconds;
    std::size_t expected;
};

class ParticleEmission : public ::testing::TestWithParam<EmissionCase> {};

TEST_P(ParticleEmission, EmitsAtItsRateUpToItsCap) {
    World world;
    // The object is live as soon as it is created, so the system plays without a call to play. The
    // fields are set before the first step.
    auto& p = world.createObject("Fx").addComponent<ParticleSystem>();
    p.EmissionRate = GetParam().rate;
    p.MaxParticles = GetParam().max;
    p.StartLifetime = 10;  // nothing dies during the test
    run(world, GetParam().seconds);
    EXPECT_EQ(p.particleCount(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Scene3D, ParticleEmission,
                         ::testing::Values(EmissionCase{"TwentyPerSecond", 20, 100, 1.0, 20},
                                           EmissionCase{"HalfASecond", 20, 100, 0.5, 10},
                                           EmissionCase{"Capped", 1000, 5, 1.0, 5},
                                           EmissionCase{"NoneAllowed", 50, 0, 1.0, 0}),
                         [](const auto& c) { return std::string(c.param.name); });

// Follows one burst through its phases. At 0.4 s it is within its Duration of 0.5 s and emits; at
// 0.6 s emission is over but late particles remain; at 1.3 s even one born at 0.5 s with the
// longest life, 1.2 × 0.5 = 0.6 s, is gone, and only then does isPlaying turn false.
TEST(ParticleBurst, AOneShotBurstStopsEmittingAndThenStopsPlaying) {
    World world;
    auto& p = world.createObject("Burst").addComponent<ParticleSystem>();
    p.Loop = false;
    p.Duration = 0.5f;
    p.EmissionRate = 40;
    p.StartLifetime = 0.5f;
    run(world, 0.4);
    EXPECT_TRUE(p.isEmitting());
    run(world, 0.2);
    EXPECT_FALSE(p.isEmitting());
    EXPECT_TRUE(p.isPlaying()) << "its last particles are still out";
    run(world, 0.7);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(p.particleCount(), 0u);
}

}  // namespace
