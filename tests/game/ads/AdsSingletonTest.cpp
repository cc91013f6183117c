// The long-lived ad objects across scene loads: the first ad manager stays
// and a second one leaves with its object; the newest loading panel wins;
// the timer scheduler is kept.

#include "AdsTestWorld.h"

#include "engine/ui/Canvas.h"
#include "game/ads/AdLoad.h"
#include "game/ads/GameLoad.h"
#include "game/ads/timers/TimersManager.h"

using namespace adstest;
using game::AdLoad;
using game::AdManagement;

namespace {

TEST_F(AdsTest, TheFirstAdManagerOutlivesTheBootSceneLoadedAgain) {
    config->consent.region = svc::ConsentRegion::Required;  // a form is answered on the first boot
    install();
    ASSERT_TRUE(world->loadSceneNow("AdsBootFixture"));
    AdManagement* first = AdManagement::instance.get();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(stepUntil([&] { return allLoaded(*first); }));
    ASSERT_EQ(log->count("Consent Done"), 1u);
    const auto smallBanner = first->_bannerViewSmall;

    // The home button loads the boot scene again; then the game moves on to a scene of its own.
    for (const char* scene : {"AdsBootFixture", "AdsElsewhere"}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(world->loadScene(scene));
        step(3);
        ASSERT_EQ(world->sceneName(), scene);
        EXPECT_EQ(AdManagement::instance.get(), first);
        EXPECT_EQ(world->findComponents<AdManagement>(true).size(), 1u) << "the newcomer destroyed its own object";
        EXPECT_EQ(first->_bannerViewSmall, smallBanner) << "the loaded ads stay with the first manager";
    }
    EXPECT_EQ(log->count("Consent Done"), 1u) << "the leaving manager's controller took no part";
    EXPECT_EQ(log->count("Initialization complete."), 1u);
    EXPECT_EQ(countRequests("ads", "initialize"), 1u);
    EXPECT_EQ(countRequests("consent", "update underAge=false geography=disabled"), 2u)
        << "each boot runs the consent step again, on the first manager";
}

TEST_F(AdsTest, TheReloadedBootSceneGetsItsSplashFromTheFirstManager) {
    config->consent.region = svc::ConsentRegion::NotRequired;
    install();
    ASSERT_TRUE(world->loadSceneNow("AdsBootFixture"));
    stepSeconds(1.0);
    ASSERT_TRUE(world->loadScene("AdsBootFixture"));
    step();
    engine::Object* splash = world->findByPath("Screens/SplashLoading");
    ASSERT_NE(splash, nullptr);
    EXPECT_FALSE(splash->activeSelf());
    EXPECT_TRUE(stepUntil([&] { return splash->activeSelf(); }, 60));
    EXPECT_EQ(game::GameLoad::Instance.get(), world->findComponent<game::GameLoad>());
}

TEST_F(AdsTest, TheNewestLoadingPanelWinsAndTheOlderOnesPanelNeverCompletes) {
    install();
    ASSERT_TRUE(world->loadSceneNow("AdsBootFixture"));
    step();
    AdLoad* older = AdLoad::Instance();
    ASSERT_NE(older, nullptr);
    int completions = 0;
    older->ShowPanel([&] { ++completions; });
    step(30);
    ASSERT_TRUE(world->loadScene("AdsElsewhere"));
    step(2);
    AdLoad* newer = AdLoad::Instance();
    ASSERT_NE(newer, nullptr);
    EXPECT_NE(newer, older);
    EXPECT_FLOAT_EQ(newer->timeBeforeLoad, 0.5f) << "the scene's own panel took over";
    EXPECT_EQ(world->findComponents<AdLoad>(true).size(), 1u);
    EXPECT_TRUE(world->isKeptAcrossLoads(newer->object()));
    EXPECT_FALSE(newer->loadingCanvas->object().activeSelf());
    stepSeconds(4.0);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(game::TimersManager::TimersCount(), 0);
    engine::Object* scheduler = world->findByPath("~Timer");
    ASSERT_NE(scheduler, nullptr) << "the scheduler made by the first panel is still there";
    EXPECT_TRUE(world->isKeptAcrossLoads(*scheduler));

    // The new panel works on its own times.
    newer->ShowPanel([&] { ++completions; });
    stepSeconds(2.6);
    EXPECT_EQ(completions, 1);
}

}  // namespace
