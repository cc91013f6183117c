// Tweens of scale, anchored position, alpha and values: timing, easing,
// ping-pong, pauses, cancelling, and targets that go away.

#include <cmath>

#include <gtest/gtest.h>

#include "engine/kits/TweenSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTestWorld.h"  // tests/engine/ui

using namespace uitest;
using engine::Ease;
using engine::Object;
using engine::TweenClock;
using engine::TweenSystem;

namespace {

// Starts tweens through a world's TweenSystem, steps that world by whole frames and checks the
// tweened value, with sixty frames to the second, so a 1 s tween is half done after 30. The
// parameterised suite puts one timing check over five kinds of property, where a case starts its
// tween and hands back a function that reads the property. The other tests build a fresh UiWorld
// each and share no state, so their frame counts start from zero. PopIn ties a tween to being
// shown and hidden, which needs its cancel and its reset to work together.
TweenSystem& tweens(UiWorld& w) { return *TweenSystem::of(w.world); }

// One row of the table below. start both sets the property to its beginning and launches the
// tween, so the test body needs to know nothing about which property it is checking.
struct PausedCase {
    const char* name;
    // Starts a 1 s linear tween from 0 to 1 of some property and reads that property back.
    std::function<std::function<float()>(UiWorld&, Object&)> start;
};

class TweensWhilePaused : public ::testing::TestWithParam<PausedCase> {};

TEST_P(TweensWhilePaused, RunOnUnscaledTimeAndEndExactly) {
    UiWorld w;
    Object& canvas = w.canvas("Canvas");
    Object& e = w.imageElement(canvas, "Popup", {0, 0}, {100, 100});
    // Set before the tween starts, so not one frame of game time passes during its life. The cases
    // pass no options, so this also pins the default clock as one that ignores the time scale.
    w.world.time().setTimeScale(0.0f);
    const auto read = GetParam().start(w, e);
    w.step(30);
    EXPECT_NEAR(read(), 0.5f, 1e-3f) << "half way after half a second of frames";
    EXPECT_EQ(w.world.time().time(), 0.0) << "game time stood still";
    // Frame 61 of a 60 frame tween: the spare frame keeps rounding in the summed frame times from
    // leaving it just short of the end, and the value must not run past 1.
    w.step(31);
    EXPECT_FLOAT_EQ(read(), 1.0f);
    EXPECT_FALSE(tweens(w).isTweening(e));
}

INSTANTIATE_TEST_SUITE_P(
    Ui, TweensWhilePaused,
    ::testing::Values(
        PausedCase{"Scale",
                   [](UiWorld& w, Object& e) -> std::function<float()> {
                       e.transform().setLocalScale(glm::vec3(0.0f));
                       tweens(w).scale(e, glm::vec3(1.0f), 1.0f);
                       return [&e] { return e.transform().localScale().y; };
                   }},
        PausedCase{"AnchoredPosition",
                   [](UiWorld& w, Object& e) -> std::function<float()> {
                       auto* rt = e.getComponent<engine::RectTransform>();
                       tweens(w).anchoredPosition(*rt, {0.0f, 200.0f}, 1.0f);
                       // Scaled down to the 0 to 1 range that the shared test expects: half way is
                       // y = 100, which reads as 0.5.
                       return [rt] { return rt->AnchoredPosition.y / 200.0f; };
                   }},
        PausedCase{"ImageAlpha",
                   [](UiWorld& w, Object& e) -> std::function<float()> {
                       auto* image = e.getComponent<engine::Image>();
                       image->setAlpha(0.0f);
                       tweens(w).alpha(*image, 1.0f, 1.0f);
                       return [image] { return image->alpha(); };
                   }},
        PausedCase{"GroupAlpha",
                   [](UiWorld& w, Object& e) -> std::function<float()> {
                       auto& group = e.addComponent<engine::CanvasGroup>();
                       group.setAlpha(0.0f);
                       tweens(w).alpha(group, 1.0f, 1.0f);
                       return [&group] { return group.alpha(); };
                   }},
        PausedCase{"Value",
                   [](UiWorld& w, Object& e) -> std::function<float()> {
                       // Shared between the tween's callback and the returned reader, because both
                       // outlive this function and a plain local would dangle. It starts at -1,
                       // outside the tween's range, so a callback that has not run cannot be taken
                       // for progress.
                       auto value = std::make_shared<float>(-1.0f);
                       tweens(w).value(*e.getComponent<engine::Image>(), 0.0f, 1.0f, 1.0f,
                                       [value](float v) { *value = v; });
                       return [value] { return *value; };
                   }}),
    CaseName());

TEST(Tweens, AGameTimeTweenStopsWithTheGame) {
    UiWorld w;
    Object& e = w.world.createObject("E");
    e.transform().setLocalScale(glm::vec3(0.0f));
    // Picks the game clock explicitly, since a tween without this option goes on running at time
    // scale 0.
    tweens(w).scale(e, glm::vec3(1.0f), 1.0f, engine::TweenOptions().on(TweenClock::Game));
    w.step(30);
    w.world.time().setTimeScale(0.0f);
    w.step(30);
    EXPECT_NEAR(e.transform().localScale().x, 0.5f, 1e-3f);
    // At double speed 15 frames bring 15 * 2 / 60 = 0.5 s of game time, just the half that was
    // left when the game stopped.
    w.world.time().setTimeScale(2.0f);
    w.step(15);
    EXPECT_FLOAT_EQ(e.transform().localScale().x, 1.0f);
}

TEST(Tweens, DelayHoldsTheStartAndTheStartValueIsTakenWhenItEnds) {
    UiWorld w;
    Object& e = w.world.createObject("E");
    e.transform().setLocalScale(glm::vec3(1.0f));
    tweens(w).scale(e, glm::vec3(3.0f), 1.0f, engine::TweenOptions().after(0.5f));
    w.step(10);
    // Changed during the delay: the tween starts from here.
    e.transform().setLocalScale(glm::vec3(2.0f));
    // Frames 11 to 30 use up the rest of the 0.5 s delay. A start value taken when the tween was
    // created would be 1, not the 2 set during the wait.
    w.step(20);
    EXPECT_FLOAT_EQ(e.transform().localScale().x, 2.0f) << "nothing moves during the delay";
    // Half of the 1 s way from 2 to 3 gives 2.5; starting from the old scale of 1 would give 2
    // here instead.
    w.step(30);
    EXPECT_NEAR(e.transform().localScale().x, 2.5f, 1e-3f);
    w.step(30);
    EXPECT_FLOAT_EQ(e.transform().localScale().x, 3.0f);
}

TEST(Tweens, EaseCurvesShapeTheWay) {
    UiWorld w;
    Object& a = w.world.createObject("A");
    Object& b = w.world.createObject("B");
    a.transform().setLocalScale(glm::vec3(0.0f));
    b.transform().setLocalScale(glm::vec3(0.0f));
    tweens(w).scale(a, glm::vec3(1.0f), 1.0f, engine::TweenOptions().with(Ease::InQuad));
    tweens(w).scale(b, glm::vec3(1.0f), 1.0f, engine::TweenOptions().with(Ease::OutBack));
    w.step(30);
    // InQuad squares the progress, so 0.5 * 0.5 = 0.25 at half time.
    EXPECT_NEAR(a.transform().localScale().x, 0.25f, 1e-3f);
    EXPECT_GT(b.transform().localScale().x, 1.0f) << "a back curve overshoots before it settles";
    w.step(30);
    EXPECT_FLOAT_EQ(b.transform().localScale().x, 1.0f);
    // The scene names of the curves.
    EXPECT_EQ(engine::EnumNames<Ease>::values().size(), 31u);
    for (const auto& [name, ease] : engine::EnumNames<Ease>::values()) {
        // Compared exactly, not within a tolerance: a curve that is slightly off at 1 would leave
        // its target slightly off for good once the tween has ended.
        EXPECT_EQ(engine::easeAt(ease, 0.0f), 0.0f) << name;
        EXPECT_EQ(engine::easeAt(ease, 1.0f), 1.0f) << name;
    }
}

TEST(Tweens, PingPongGoesThereAndBackUntilCancelled) {
    UiWorld w;
    Object& canvas = w.canvas("Canvas");
    Object& e = w.element(canvas, "Slide", {0, 0}, {10, 10});
    auto* rt = e.getComponent<engine::RectTransform>();
    const auto id = tweens(w).anchoredPosition(*rt, {100, 0}, 0.5f, engine::TweenOptions().looping());
    // Pairs of total frame count and expected x. One leg lasts 0.5 s or 30 frames, so x is 100 at
    // frame 30, back at 0 at frame 60 and at 100 again at frame 90; a full cycle takes 60 frames.
    const std::vector<std::pair<int, float>> expected = {{15, 50}, {30, 100}, {45, 50}, {60, 0}, {75, 50}, {90, 100}};
    int frame = 0;
    for (auto [atFrame, x] : expected) {
        // The table counts from the start while step takes a difference, so the second row steps
        // 30 - 15 = 15 frames.
        w.step(atFrame - frame);
        frame = atFrame;
        EXPECT_NEAR(rt->AnchoredPosition.x, x, 1e-2f) << "frame " << atFrame;
    }
    EXPECT_TRUE(tweens(w).isRunning(id));
    EXPECT_TRUE(tweens(w).cancel(id));
    // Had the loop gone on, ten frames of the way back would have brought x down to about 67, well
    // outside the tolerance.
    w.step(10);
    EXPECT_NEAR(rt->AnchoredPosition.x, 100.0f, 1e-2f) << "a cancelled tween leaves the value where it was";
}

TEST(Tweens, OnCompleteRunsOnceAfterTheLastUpdate) {
    UiWorld w;
    Object& e = w.world.createObject("E");
    int done = 0;
    float scaleAtDone = 0;
    // The callback reads the scale itself, which shows that the final value is already written
    // when it runs. The 0.1 s length is about 6 frames, so the 20 steps below leave plenty of time
    // for a second call to show up in the count.
    tweens(w).scale(e, glm::vec3(4.0f), 0.1f, engine::TweenOptions().then([&] {
        ++done;
        scaleAtDone = e.transform().localScale().x;
    }));
    w.step(20);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(scaleAtDone, 4.0f);
}

TEST(Tweens, AZeroDurationTweenSetsTheValueAtOnce) {
    UiWorld w;
    Object& e = w.imageElement(w.canvas("Canvas"), "Fade", {0, 0}, {10, 10});
    auto* image = e.getComponent<engine::Image>();
    tweens(w).alpha(*image, 0.3f, 0.0f);
    // The value is checked after one frame, so the test does not require it to be set inside the
    // call to alpha.
    w.step();
    EXPECT_FLOAT_EQ(image->alpha(), 0.3f);
}

TEST(Tweens, TweensOfADestroyedTargetEndSilently) {
    UiWorld w;
    Object& e = w.imageElement(w.canvas("Canvas"), "Gone", {0, 0}, {10, 10});
    int updates = 0;
    tweens(w).scale(e, glm::vec3(2.0f), 1.0f);
    // This tween is tied to the Image component rather than to the object, so destroying the
    // object has to end tweens started on its components too.
    tweens(w).value(*e.getComponent<engine::Image>(), 0, 1, 1.0f, [&](float) { ++updates; });
    w.step(5);
    EXPECT_EQ(tweens(w).count(), 2u);
    w.world.destroy(e);
    w.step();
    // Taken one frame after the destroy, so an update during that frame is tolerated; from here on
    // the callback must stay silent.
    const int before = updates;
    w.step(10);
    EXPECT_EQ(updates, before);
    EXPECT_EQ(tweens(w).count(), 0u);
}

// What a pop-in does: the element grows in when shown and is put back small when hidden.
class PopIn : public engine::Component {
public:
    glm::vec3 from{0.2f}, to{1.0f};
    // The tween takes its start from the current scale and not from the from field, so a full pop
    // depends on onDisable having put the scale back, or on the owner setting it before the first
    // show.
    void onEnable() override {
        TweenSystem::of(world())->scale(object(), to, 0.5f, engine::TweenOptions().with(Ease::OutQuad));
    }
    // The cancel is what makes the reset last: a tween still running would write over the small
    // scale on a later frame. It covers the whole element, including tweens that other code
    // started on its components.
    void onDisable() override {
        TweenSystem::of(world())->cancelAll(object());
        transform().setLocalScale(from);
    }
};

TEST(Tweens, CancellingAllTweensOfAnElementLetsItSnapBack) {
    UiWorld w;
    Object& canvas = w.canvas("Canvas");
    Object& popup = w.imageElement(canvas, "Popup", {0, 0}, {300, 200});
    // Hidden before PopIn is added, so that onEnable does not run until the popup is shown and the
    // scale is already 0.2 by then.
    popup.setActive(false);
    popup.transform().setLocalScale(glm::vec3(0.2f));
    popup.addComponent<PopIn>();
    auto* image = popup.getComponent<engine::Image>();
    image->setAlpha(0.0f);
    w.world.time().setTimeScale(0.0f);  // the game is paused behind the popup

    popup.setActive(true);
    tweens(w).alpha(*image, 1.0f, 0.5f);
    w.step(15);
    // OutQuad has covered 0.75 of the way at half time, so this is about 0.2 + 0.8 * 0.75 = 0.8.
    // The value is kept to compare with the replay.
    const float halfway = popup.transform().localScale().x;
    EXPECT_GT(halfway, 0.2f);
    EXPECT_LT(halfway, 1.0f);
    EXPECT_TRUE(tweens(w).isTweening(popup));

    popup.setActive(false);  // both its tweens stop and the scale is put back
    // Checked without a step in between: hiding the element ends its tweens at once, not on the
    // next frame.
    EXPECT_FALSE(tweens(w).isTweening(popup));
    const float alphaWhenHidden = image->alpha();
    w.step(30);
    EXPECT_FLOAT_EQ(popup.transform().localScale().x, 0.2f);
    EXPECT_FLOAT_EQ(image->alpha(), alphaWhenHidden);

    // Shown again, it replays the whole pop from the small scale.
    popup.setActive(true);
    w.step(15);
    // Matching the first run at the same frame shows that the replay began from 0.2 with a fresh
    // clock.
    EXPECT_NEAR(popup.transform().localScale().x, halfway, 1e-4f);
    w.step(15);
    EXPECT_FLOAT_EQ(popup.transform().localScale().x, 1.0f);
}

TEST(Tweens, CancelAllTouchesOnlyThatElement) {
    UiWorld w;
    Object& a = w.world.createObject("A");
    Object& b = w.world.createObject("B");
    tweens(w).scale(a, glm::vec3(2.0f), 1.0f);
    // A second tween of the same property does not replace the first; both stay registered, which
    // is why cancelAll returns 2 below.
    tweens(w).scale(a, glm::vec3(3.0f), 1.0f);
    tweens(w).scale(b, glm::vec3(2.0f), 1.0f);
    EXPECT_EQ(tweens(w).cancelAll(a), 2u);
    EXPECT_FALSE(tweens(w).isTweening(a));
    EXPECT_TRUE(tweens(w).isTweening(b));
}

// Cancelling by element or by id keeps finding the right tweens while others
// finish and leave, and a tween made right after a cancel runs.
TEST(Tweens, CancellingFollowsTweensAsOthersFinish) {
    UiWorld w;
    Object& a = w.world.createObject("A");
    Object& b = w.world.createObject("B");
    const auto quick = tweens(w).scale(a, glm::vec3(2.0f), 0.1f);
    const auto slowA = tweens(w).scale(a, glm::vec3(3.0f), 1.0f);
    const auto slowB = tweens(w).scale(b, glm::vec3(2.0f), 1.0f);
    // Ten frames outlast the 6 of quick but not the 60 of the slow ones, so one tween leaves while
    // two that were created later remain and must still be found by id and by element.
    w.step(10);
    EXPECT_FALSE(tweens(w).isRunning(quick)) << "ended after a tenth of a second";
    EXPECT_FALSE(tweens(w).cancel(quick));
    EXPECT_TRUE(tweens(w).isRunning(slowA));
    EXPECT_EQ(tweens(w).cancelAll(a), 1u) << "only the tween still running";
    EXPECT_EQ(tweens(w).cancelAll(a), 0u);

    const auto again = tweens(w).scale(a, glm::vec3(4.0f), 1.0f);
    EXPECT_TRUE(tweens(w).isTweening(a));
    // The scale here is whatever quick and slowA left behind, so the check below is relative to it
    // and not to a fixed number.
    const float before = a.transform().localScale().x;
    w.step(1);
    EXPECT_TRUE(tweens(w).isRunning(again));
    EXPECT_FALSE(tweens(w).isRunning(slowA));
    EXPECT_GT(a.transform().localScale().x, before) << "the new tween moves it on";

    EXPECT_TRUE(tweens(w).cancel(slowB));
    EXPECT_FALSE(tweens(w).cancel(slowB));
    EXPECT_EQ(tweens(w).cancelAll(b), 0u);
    // quick has ended and slowA and slowB are cancelled, which leaves again as the one tween in
    // the system.
    EXPECT_EQ(tweens(w).count(), 1u);
    w.step(60);
    EXPECT_FLOAT_EQ(a.transform().localScale().x, 4.0f);
    EXPECT_FALSE(tweens(w).isTweening(a));
    EXPECT_EQ(tweens(w).count(), 0u);
}

// The tweens of a destroyed element are not counted as those of a new object
// that takes over its slot.
TEST(Tweens, ANewObjectInADestroyedOnesSlotHasNoneOfItsTweens) {
    UiWorld w;
    Object& old = w.world.createObject("Old");
    tweens(w).scale(old, glm::vec3(2.0f), 1.0f);
    w.world.destroy(old);
    // Gives the world a frame to deal with the destroyed object before the new one is created.
    w.step(1);
    Object& fresh = w.world.createObject("Fresh");
    EXPECT_FALSE(tweens(w).isTweening(fresh));
    EXPECT_EQ(tweens(w).cancelAll(fresh), 0u);
    // The new object must also be able to own tweens: the count of 1 is its own tween, with
    // nothing added from the old object.
    tweens(w).scale(fresh, glm::vec3(3.0f), 1.0f);
    EXPECT_EQ(tweens(w).cancelAll(fresh), 1u);
}

}  // namespace
