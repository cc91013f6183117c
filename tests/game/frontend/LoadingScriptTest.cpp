// LoadingScript: the loading banner at once, the interstitial after 0.5 s
// only for the gameplay scene, the progress bar following the load and
// jumping to full from 0.9, the banner hidden when the scene is left, and
// the same sequence without an ad manager (the ad calls are skipped).

#include <gtest/gtest.h>

#include <vector>

#include "../ads/AdsTestWorld.h"
#include "FrontendTestWorld.h"
#include "game/frontend/LoadingScript.h"

using namespace fronttest;

namespace {

// Notes the bar's fill at the end of every frame's steps, while the bar exists.
class FillProbe : public engine::Component {
public:
    engine::Ref<engine::Image> bar;
    std::shared_ptr<std::vector<float>> seen = std::make_shared<std::vector<float>>();
    void onLateUpdate() override {
        if (engine::Image* image = bar.get()) seen->push_back(image->fillAmount());
    }
};

// The loading scene built in code, so a probe can watch the bar from inside the frame.
struct LoadingRig {
    engine::Object* screen = nullptr;
    engine::Image* bar = nullptr;
    game::LoadingScript* loader = nullptr;
    std::shared_ptr<std::vector<float>> fills;
};

LoadingRig buildLoadingScene(engine::World& world, const std::string& target) {
    LoadingRig rig;
    rig.screen = &world.createObject("LoadingScreen");
    engine::Object& bar = world.createObject("Bar", rig.screen);
    rig.bar = &bar.addComponent<engine::Image>();
    rig.bar->Fill = engine::FillMethod::Horizontal;
    rig.bar->FillAmount = 0.05f;
    rig.loader = &world.createObject("Loader").addComponent<game::LoadingScript>();
    rig.loader->loadingObj = rig.screen;
    rig.loader->loadingFiller = &bar;
    rig.loader->sceneToLoad = target;
    auto& probe = world.createObject("Probe").addComponent<FillProbe>();
    probe.bar = rig.bar;
    rig.fills = probe.seen;
    return rig;
}

TEST_F(FrontWorld, WithoutAnAdManagerTheBarFollowsTheLoadAndJumpsToFullFromNineTenths) {
    LoadingRig rig = buildLoadingScene(world, "FrontMenu");
    run(30);
    EXPECT_EQ(world.sceneName(), "");
    ASSERT_FALSE(rig.fills->empty());
    EXPECT_FLOAT_EQ(rig.fills->back(), 0.05f) << "nothing is loading during the first half second";

    int frames = 0;
    while (world.sceneName() != "FrontMenu" && frames < 30) {
        world.step(kFrame);
        ++frames;
    }
    ASSERT_EQ(world.sceneName(), "FrontMenu");
    EXPECT_LE(frames, 5) << "the load starts at 0.5 s and takes a few frames";
    ASSERT_GE(rig.fills->size(), 3u);
    // The engine's load reports 0, 0.3 and 0.9 on successive frames: 0.9 shows as full.
    const std::vector<float> last(rig.fills->end() - 3, rig.fills->end());
    EXPECT_EQ(last, (std::vector<float>{0.0f, 0.3f, 1.0f}));
    EXPECT_NE(world.findByPath("MenuRoot"), nullptr);
    EXPECT_EQ(world.findByPath("Loader"), nullptr) << "the loading scene is gone with its loader";
    for (const auto& r : log->records()) EXPECT_NE(r.level, engine::LogLevel::Error) << r.message;
}

TEST_F(FrontWorld, TheAuthoredLoadingSceneLoadsItsTarget) {
    ASSERT_TRUE(world.loadSceneNow("LoadingToMenu"));
    auto* loader = world.findComponent<game::LoadingScript>();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->sceneToLoad, "FrontMenu");
    EXPECT_TRUE(loader->loadingObj == world.findByPath("Canvas/LoadingScreen"));
    EXPECT_TRUE(loader->loadingFiller == world.findByPath("Canvas/LoadingScreen/Bar"));
    run(40);
    EXPECT_EQ(world.sceneName(), "FrontMenu");
}

TEST_F(FrontWorld, ATargetThatIsNotAPlainSceneNameIsRefusedAndNothingBreaks) {
    LoadingRig rig = buildLoadingScene(world, "../config/ads");
    run(40);
    EXPECT_TRUE(log->contains("scene load refused: \"../config/ads\" is not a plain scene name"));
    EXPECT_NE(world.findByPath("LoadingScreen"), nullptr) << "the loading screen stays";
    EXPECT_EQ(world.runningRoutines(), 0u);
}

TEST_F(FrontWorld, ALoadOverriddenByAnotherIsGivenUp) {
    LoadingRig rig = buildLoadingScene(world, "FrontMenu");
    world.keepAcrossLoads(rig.loader->object());  // so it lives to see its load replaced
    run(31);                                      // the load has just started
    ASSERT_EQ(world.runningRoutines(), 1u);
    world.loadScene("MainScene");  // something else asks for a scene before it completes
    run(3);
    EXPECT_EQ(world.sceneName(), "MainScene");
    EXPECT_TRUE(log->contains("LoadingScript on \"Loader\": \"FrontMenu\" did not load"));
    EXPECT_EQ(world.runningRoutines(), 0u) << "it stops polling a load that will never finish";
}

// With the local ad networks up: which placements the loading scene calls.
struct LoadingAdsCase {
    const char* name;
    const char* target;
    bool interstitial;
};

class LoadingScriptAds : public adstest::AdsTest, public ::testing::WithParamInterface<LoadingAdsCase> {};

TEST_P(LoadingScriptAds, BannerAtOnceInterstitialOnlyForTheGameAndTheSmallBannerBackAfter) {
    const LoadingAdsCase& c = GetParam();
    install();
    world->assets().addRootFront(fronttest::fixtureRoot());
    game::AdManagement& ads = bootedManager();
    ads.ShowSmallBanner();
    step();
    ASSERT_TRUE(bannerVisible(adstest::kSmall));

    buildLoadingScene(*world, c.target);
    step();
    EXPECT_TRUE(bannerVisible(adstest::kLoading)) << "the loading banner shows at once";
    EXPECT_FALSE(bannerVisible(adstest::kSmall));
    step(27);
    EXPECT_EQ(showingUnit(), "") << "no interstitial before half a second";
    step(4);
    EXPECT_EQ(showingUnit(), c.interstitial ? adstest::kLow : "");

    ASSERT_TRUE(stepUntil([&] { return world->sceneName() == c.target; }, 30));
    EXPECT_FALSE(bannerVisible(adstest::kLoading)) << "leaving the loading scene hides its banner";
    EXPECT_TRUE(bannerVisible(adstest::kSmall)) << "and brings the small one back";
}

INSTANTIATE_TEST_SUITE_P(LoadingScript, LoadingScriptAds,
                         ::testing::Values(LoadingAdsCase{"ToTheGame", "MainScene", true},
                                           LoadingAdsCase{"ToTheMenu", "FrontMenu", false}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
