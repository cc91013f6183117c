// RateUs, on the authored popup with its star buttons bound to PickStar:
// the start state with and without Autofill, picking 1 to 5 stars (and
// mis-bound values), submitting (stored as rated whatever the stars; the
// store page only above three), and closing through later or done.

#include <gtest/gtest.h>

#include <array>

#include "FrontendTestWorld.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Button.h"
#include "game/core/GameManager.h"
#include "game/frontend/RateUs.h"

using namespace fronttest;

namespace {

// Drives the authored popup the way a player would: SetUp loads the scene but runs no frame, so a
// test can still change the popup's fields before its first run(1) lets the popup start. After
// that the tests click buttons by path and judge the outcome from the star objects, Rating, the
// settings store and the one-shot sounds on the level controller. GameManager::Instance is static
// and outlives a single test, so TearDown clears what SetUp put there.
class RatePopup : public FrontWorld {
protected:
    void SetUp() override {
        // A fatal assertion in SetUp makes gtest skip the test body, so the tests can use popup
        // and level without checking them again.
        ASSERT_TRUE(world.loadSceneNow("RatePopup"));
        popup = world.findComponent<game::RateUs>();
        level = world.findComponent<game::GameManager>();
        ASSERT_TRUE(popup && level);
        game::GameManager::Instance = level;  // the level controller's start would set it
        // Scene names count from 1 and the array from 0, so stars[4] is Star5, the one whose
        // Animator becomes pulse.
        for (int i = 0; i < 5; ++i) stars[i] = world.findByPath("Canvas/RatePopup/StarPanel/Star" + std::to_string(i + 1));
        pulse = stars[4]->getComponent<engine::Animator>();
        submit = world.findByPath("Canvas/RatePopup/StarPanel/Submit")->getComponent<engine::Button>();
    }
    void TearDown() override { game::GameManager::Instance.reset(); }

    int litStars() const {
        int lit = 0;
        for (auto* s : stars) lit += s->activeSelf();
        return lit;
    }
    // Stars 1 to n lit, the rest not.
    bool litUpTo(int n) const {
        // For n = 3, indexes 0 to 2 must be active and 3 and 4 inactive; n = 0 demands that all
        // five are off. Unlike litStars(), this also catches the right number of stars lit in the
        // wrong places.
        for (int i = 0; i < 5; ++i)
            if (stars[i]->activeSelf() != (i < n)) return false;
        return true;
    }
    // Passes on the button's own answer, which is false when the click was not taken, as with
    // Submit before a choice. The path is relative to the popup and must name an object with a
    // Button.
    bool click(const std::string& path) {
        return world.findByPath("Canvas/RatePopup/" + path)->getComponent<engine::Button>()->click();
    }
    // Counts one-shots still playing, so read it straight after the click, with no frames run in
    // between.
    std::size_t clickSounds() const { return level->object().getComponent<engine::AudioSource>()->playingOneShots(); }
    bool successBoxShown() const { return world.findByPath("Canvas/SuccessBox")->activeSelf(); }

    game::RateUs* popup = nullptr;
    game::GameManager* level = nullptr;
    std::array<engine::Object*, 5> stars{};
    engine::Animator* pulse = nullptr;
    engine::Button* submit = nullptr;
};

class RatePopupStart : public RatePopup, public ::testing::WithParamInterface<bool> {};

TEST_P(RatePopupStart, OpensEmptyOrWithFiveStarsPulsing) {
    const bool autofill = GetParam();
    // Must be set before run(1), because the popup reads it as it starts.
    popup->Autofill = autofill;
    run(1);
    EXPECT_EQ(submit->interactable(), autofill);
    EXPECT_TRUE(litUpTo(autofill ? 5 : 0));
    EXPECT_EQ(popup->Rating, autofill ? 5 : 0);
    EXPECT_EQ(pulse->enabled(), autofill) << "the fifth star pulses only when preselected";
}

INSTANTIATE_TEST_SUITE_P(RateUs, RatePopupStart, ::testing::Values(false, true),
                         [](const auto& param) { return std::string(param.param ? "Autofill" : "Empty"); });

class RatePopupPick : public RatePopup, public ::testing::WithParamInterface<int> {};

TEST_P(RatePopupPick, AStarButtonLightsThatManyStars) {
    const int value = GetParam();
    // Starting from five lit stars means a pick of 2 has to switch stars 3 to 5 off, and the pulse
    // is running so that it can be seen to stop.
    popup->Autofill = true;
    run(1);
    ASSERT_TRUE(pulse->enabled());
    EXPECT_TRUE(click("StarPanel/Pick" + std::to_string(value)));
    EXPECT_TRUE(litUpTo(value));
    EXPECT_EQ(popup->Rating, value);
    EXPECT_TRUE(submit->interactable());
    EXPECT_FALSE(pulse->enabled()) << "any choice stops the hint";
}

INSTANTIATE_TEST_SUITE_P(RateUs, RatePopupPick, ::testing::Values(1, 2, 3, 4, 5), ::testing::PrintToStringParamName());

TEST_F(RatePopup, PicksThatAreNotAStarTakeTheNearestOne) {
    run(1);
    const struct {
        int value;
        int taken;
    } cases[] = {{0, 1}, {-3, 1}, {6, 5}, {42, 5}};
    // All cases share one popup and one log. Each message carries its own value, so a line left by
    // an earlier case cannot satisfy a later one.
    for (const auto& c : cases) {
        popup->PickStar(c.value);
        EXPECT_EQ(popup->Rating, c.taken) << c.value;
        EXPECT_TRUE(litUpTo(c.taken)) << c.value;
        EXPECT_TRUE(log->contains("RateUs on \"Canvas/RatePopup\": PickStar(" + std::to_string(c.value) +
                                  ") is not a star; taken as " + std::to_string(c.taken)));
    }
}

class RatePopupSubmit : public RatePopup, public ::testing::WithParamInterface<int> {};

TEST_P(RatePopupSubmit, SubmittingThanksThePlayerAndStoresRated) {
    const int value = GetParam();
    run(1);
    EXPECT_FALSE(click("StarPanel/Submit")) << "submit waits for a choice";
    ASSERT_TRUE(click("StarPanel/Pick" + std::to_string(value)));
    // Picking makes no sound, so the count checked after Submit belongs to Submit alone: 0 for
    // three stars, 1 for four.
    ASSERT_EQ(clickSounds(), 0u);
    ASSERT_TRUE(click("StarPanel/Submit"));

    EXPECT_EQ(world.settings().getInt("Rated"), 1) << "whatever the stars";
    EXPECT_EQ(clickSounds(), value > 3 ? 1u : 0u) << "only more than three stars go on to the store page";
    EXPECT_FALSE(world.findByPath("Canvas/RatePopup/StarPanel")->activeSelf());
    EXPECT_TRUE(world.findByPath("Canvas/RatePopup/Thanks")->activeSelf());
    EXPECT_TRUE(popup->object().activeSelf()) << "the thank-you stays up until done";
    EXPECT_FALSE(successBoxShown());

    ASSERT_TRUE(click("Thanks/Done"));
    EXPECT_FALSE(popup->object().activeSelf());
    EXPECT_TRUE(successBoxShown()) << "done goes on to the success box";
}

INSTANTIATE_TEST_SUITE_P(RateUs, RatePopupSubmit, ::testing::Values(1, 2, 3, 4, 5), ::testing::PrintToStringParamName());

TEST_F(RatePopup, LaterClosesWithoutStoringAnything) {
    run(1);
    ASSERT_TRUE(click("StarPanel/Pick4"));
    ASSERT_TRUE(click("StarPanel/Later"));
    // hasKey tells a missing entry from a stored 0, which getInt alone might not.
    EXPECT_FALSE(world.settings().hasKey("Rated"));
    EXPECT_EQ(clickSounds(), 0u);
    EXPECT_FALSE(popup->object().activeSelf());
    EXPECT_TRUE(successBoxShown());
}

TEST_F(RatePopup, WithoutItsOwnLevelControllerTheSceneInstanceIsUsed) {
    // With its own reference cleared the popup falls back to Instance. SetUp pointed that at the
    // same level object, so clickSounds() still listens in the right place.
    popup->GM.reset();
    run(1);
    ASSERT_TRUE(click("StarPanel/Pick5"));
    ASSERT_TRUE(click("StarPanel/Submit"));
    EXPECT_EQ(clickSounds(), 1u);
    EXPECT_EQ(world.settings().getInt("Rated"), 1);

    // Cleared only after Submit has played its sound, so that Done finds neither its own
    // controller nor the scene's.
    game::GameManager::Instance.reset();
    ASSERT_TRUE(click("Thanks/Done"));
    EXPECT_FALSE(popup->object().activeSelf()) << "it still closes";
    EXPECT_TRUE(log->contains("RateUs on \"Canvas/RatePopup\": no level controller to show the success box"));
}

TEST_F(RatePopup, AShortStarListLightsWhatThereIs) {
    popup->Stars.resize(3);
    // litStars() looks at all five scene stars, so the two that are no longer listed are switched
    // off by hand; otherwise one left on in the scene would be counted.
    stars[3]->setActive(false);
    stars[4]->setActive(false);
    popup->Autofill = true;
    run(1);
    EXPECT_EQ(litStars(), 3) << "the three listed stars; the others are not the popup's to light";
    EXPECT_FALSE(pulse->enabled()) << "there is no fifth star in the list to pulse";
    popup->PickStar(2);
    EXPECT_TRUE(litUpTo(2));
    EXPECT_EQ(popup->Rating, 2);
    EXPECT_FALSE(log->containsText("MissingReference"));
}

}  // namespace
