// The interface tween components: every one plays on unscaled time (paused
// or not), waits out its delay and ends on its target; the first
// activation's order of activation and start; replays after hiding;
// ping-pong loops; snapping back; and a fade or fill hidden halfway coming
// back at its start value.

#include <gtest/gtest.h>

#include <functional>

#include "FrontendTestWorld.h"
#include "game/frontend/FIlAmountTween.h"
#include "game/frontend/FadeTween.h"
#include "game/frontend/MoveTween.h"
#include "game/frontend/ScaleTween.h"

using namespace fronttest;

namespace {

// The frame counts in these tests come from 60 frames a second: 0.2 s * 60 = 12 and 0.5 s * 60 =
// 30. Changing either constant means reworking the literal run() counts that depend on it.
constexpr float kDelay = 0.2f;  // 12 frames
constexpr float kTime = 0.5f;   // 30 frames

// Both helpers dereference the lookup directly, so the element must already have the component, as
// those from hiddenElement() do here.
engine::Image& imageOf(engine::Object& o) { return *o.getComponent<engine::Image>(); }
engine::RectTransform& rectOf(engine::Object& o) { return *o.getComponent<engine::RectTransform>(); }

// Lets one test body drive four unrelated components: attach adds and sets up the tween, read
// returns the single number it animates. whileWaiting is kept apart from from because a fill shows
// 0 during its delay and only then starts at 0.2.
struct TweenCase {
    const char* name;
    std::function<void(engine::Object&)> attach;
    std::function<float(engine::Object&)> read;
    float whileWaiting;  // what shows from the first frame until the delay is over
    float from, to;
};

// Move is given no start value, since it slides from where the element stands, here x = 0. Fade is
// given no end value and is expected to finish at full alpha, 1.
const TweenCase kKinds[] = {
    {"Scale",
     [](engine::Object& o) {
         auto& t = o.addComponent<game::ScaleTween>();
         t.Delay = kDelay, t.Time = kTime, t.Sscale = glm::vec3(0.2f), t.FScale = glm::vec3(1.0f);
     },
     [](engine::Object& o) { return o.transform().localScale().x; }, 0.2f, 0.2f, 1.0f},
    {"Move",
     [](engine::Object& o) {
         auto& t = o.addComponent<game::MoveTween>();
         t.Delay = kDelay, t.Time = kTime, t.FPosition = {300, 0, 0};
     },
     [](engine::Object& o) { return rectOf(o).AnchoredPosition.x; }, 0.0f, 0.0f, 300.0f},
    {"Fade",
     [](engine::Object& o) {
         auto& t = o.addComponent<game::FadeTween>();
         t.Delay = kDelay, t.Time = kTime, t.startvalue = 0.2f;
     },
     [](engine::Object& o) { return imageOf(o).alpha(); }, 0.2f, 0.2f, 1.0f},
    {"Fill",
     [](engine::Object& o) {
         imageOf(o).Fill = engine::FillMethod::Horizontal;
         auto& t = o.addComponent<game::FIlAmountTween>();
         t.Delay = kDelay, t.Time = kTime, t.startvalue = 0.2f, t.EndVAlue = 0.8f;
     },
     [](engine::Object& o) { return imageOf(o).fillAmount(); }, 0.0f, 0.2f, 0.8f},
};

class EveryTween : public FrontWorld, public ::testing::WithParamInterface<std::tuple<TweenCase, float>> {};

TEST_P(EveryTween, PlaysOnUnscaledTimeAfterItsDelayAndEndsOnTheTarget) {
    const auto& [c, timeScale] = GetParam();
    engine::Object& element = hiddenElement("Element");
    // Attached while the element is still hidden, so the frame that follows starts nothing and the
    // first activation is the setActive(true) below, with the time scale already in force.
    c.attach(element);
    run(1);
    world.time().setTimeScale(timeScale);

    element.setActive(true);
    run(1);
    EXPECT_NEAR(c.read(element), c.whileWaiting, 1e-5f) << "at start";
    run(9);
    EXPECT_NEAR(c.read(element), c.whileWaiting, 1e-5f) << "still waiting out the delay";
    // Ten frames have run since the element was shown, so 2 more complete the delay of 12 and 15
    // are half of the tween's 30. The last run adds the other 15 and one spare frame for the end
    // to settle.
    run(2 + 15);  // the delay's 12 frames, then half the tween
    // Two percent of the distance, for example 6 of Move's 300. A linear tween covers 1/30, about
    // 3.3 percent, in a frame, so being a whole frame early or late fails.
    const float tolerance = 0.02f * (c.to - c.from);
    EXPECT_NEAR(c.read(element), (c.from + c.to) / 2, tolerance) << "half way";
    run(15 + 1);
    EXPECT_NEAR(c.read(element), c.to, 1e-5f) << "ended exactly on the target";
    EXPECT_FALSE(tweens().isTweening(element));
}

INSTANTIATE_TEST_SUITE_P(Tweens, EveryTween,
                         ::testing::Combine(::testing::ValuesIn(kKinds), ::testing::Values(1.0f, 0.0f, 4.0f)),
                         [](const auto& param) {
                             // Exact float comparison works here because the values arrive
                             // unchanged from the literals in the list above.
                             const float scale = std::get<1>(param.param);
                             return std::string(std::get<0>(param.param).name) +
                                    (scale == 0.0f ? "Paused" : scale == 1.0f ? "AtNormalSpeed" : "FastForward");
                         });

// Switches an element on during its own frame step, as game code does.
class ShowDuringUpdate : public engine::Component {
public:
    engine::ObjectRef target;
    // Activating from inside a frame's update, rather than between frames, is what puts the
    // element's start step in the following frame. The target is dropped afterwards so that it is
    // shown only once.
    void onUpdate() override {
        if (target) target->setActive(true);
        target.reset();
    }
};

struct FirstActivationCase {
    const char* name;
    bool start;
};

class ScaleTweenFirstActivation : public FrontWorld, public ::testing::WithParamInterface<FirstActivationCase> {};

TEST_P(ScaleTweenFirstActivation, TheActivationTweenStartsBeforeTheStartStep) {
    const FirstActivationCase& c = GetParam();
    engine::Object& element = hiddenElement("Popup");
    // Differs from both Sscale (0) and FScale (1), so the readings reveal that the activation
    // tween sets out from the current scale and not from Sscale.
    element.transform().setLocalScale(glm::vec3(0.5f));  // as authored
    auto& pop = element.addComponent<game::ScaleTween>();
    pop.Time = kTime, pop.Sscale = glm::vec3(0.0f), pop.FScale = glm::vec3(1.0f), pop.start = c.start;
    world.createObject("Shower").addComponent<ShowDuringUpdate>().target = &element;

    // The activation tween (a) runs from the authored 0.5 from the frame it is shown in.
    auto a = [](int frames) { return 0.5f + 0.5f * static_cast<float>(frames) / 30.0f; };
    // The start step's tween (b) begins a frame later, from what (a) has just written.
    const float bFrom = a(2);
    // Worked through: a(2) = 0.5 + 0.5 * 2 / 30 = 0.5333, so b(1) is about 0.5489 and b(29) about
    // 0.9844. Both formulas assume linear easing.
    auto b = [&](int frames) { return bFrom + (1.0f - bFrom) * static_cast<float>(frames) / 30.0f; };

    run(1);  // shown during the frame step
    EXPECT_NEAR(element.transform().localScale().x, a(1), 1e-4f);
    run(1);  // the start step: Sscale is put back, but (a) writes over it in the same tween step
    EXPECT_NEAR(element.transform().localScale().x, c.start ? b(1) : a(2), 1e-4f);
    // The start step adds its tween without cancelling the activation tween, so for a while two of
    // them write the same scale and the later one decides what is seen.
    EXPECT_EQ(tweens().count(), c.start ? 2u : 1u);
    // This brings the total to 30 frames since showing, the full length of (a), while (b) has had
    // 29 and needs the single frame run below.
    run(28);  // (a) ends on 1; (b), made later, writes after it
    EXPECT_NEAR(element.transform().localScale().x, c.start ? b(29) : 1.0f, 1e-4f);
    run(1);
    EXPECT_NEAR(element.transform().localScale().x, 1.0f, 1e-5f);
    EXPECT_EQ(tweens().count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(ScaleTween, ScaleTweenFirstActivation,
                         ::testing::Values(FirstActivationCase{"WithStart", true},
                                           FirstActivationCase{"WithoutStart", false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(FrontWorld, ScaleTweenHiddenAndShownAgainReplaysFromItsStartScale) {
    engine::Object& element = hiddenElement("Popup");
    auto& pop = element.addComponent<game::ScaleTween>();
    pop.Time = kTime, pop.Sscale = glm::vec3(0.1f), pop.FScale = glm::vec3(1.1f);
    element.setActive(true);
    run(15);
    const float halfWay = element.transform().localScale().x;
    // Half of the way from 0.1 to 1.1 after 15 of 30 frames.
    EXPECT_NEAR(halfWay, 0.6f, 0.02f);
    run(5);
    element.setActive(false);
    EXPECT_NEAR(element.transform().localScale().x, 0.1f, 1e-6f) << "back to Sscale at once";
    EXPECT_FALSE(tweens().isTweening(element)) << "and its tweens are gone";
    // The tween had 10 frames left when it was hidden, so one that had survived would have reached
    // 1.1 within these 30.
    run(30);
    EXPECT_NEAR(element.transform().localScale().x, 0.1f, 1e-6f);

    element.setActive(true);
    run(15);
    EXPECT_NEAR(element.transform().localScale().x, halfWay, 1e-4f) << "the same pop as the first time";
    run(15);
    EXPECT_NEAR(element.transform().localScale().x, 1.1f, 1e-5f);
}

TEST_F(FrontWorld, ScaleTweenLoopPingPongsUntilHidden) {
    engine::Object& element = hiddenElement("Pulse");
    auto& pulse = element.addComponent<game::ScaleTween>();
    pulse.Time = kTime, pulse.Sscale = glm::vec3(1.0f), pulse.FScale = glm::vec3(1.2f), pulse.Loop = true;
    element.setActive(true);
    run(30);
    EXPECT_NEAR(element.transform().localScale().x, 1.2f, 1e-4f);
    run(30);
    EXPECT_NEAR(element.transform().localScale().x, 1.0f, 1e-4f);
    // A round trip takes 60 frames, so the five extra trips change nothing and the 15 leave it
    // half way up from 1.0 to 1.2.
    run(15 + 60 * 5);
    EXPECT_NEAR(element.transform().localScale().x, 1.1f, 0.005f) << "still going five seconds later";
    EXPECT_TRUE(tweens().isTweening(element));
    element.setActive(false);
    EXPECT_FALSE(tweens().isTweening(element));
    EXPECT_NEAR(element.transform().localScale().x, 1.0f, 1e-6f);
}

TEST_F(FrontWorld, MoveTweenLoopSlidesBackAndForthAndSnapsBackWhenHidden) {
    engine::Object& element = hiddenElement("Banner", {-100, 50});
    // The target keeps the element's y of 50, so only x should move, over 300 units from -100 to
    // 200.
    auto& slide = element.addComponent<game::MoveTween>();
    slide.Delay = 0.1f, slide.Time = kTime, slide.FPosition = {200, 50, 0}, slide.loop = true;
    slide.Sposition = {999, 999, 0};  // an authored value, which start overwrites
    element.setActive(true);
    run(1);
    // Sposition holds a local position, which need not have the same numbers as the anchored
    // position the element was created with, so the local one is recorded for comparison.
    const glm::vec3 startLocal = element.transform().localPosition();
    EXPECT_EQ(slide.Sposition, startLocal) << "the place it had at start";
    EXPECT_NE(slide.Sposition, glm::vec3(999, 999, 0));

    // Delay is 0.1 s, or 6 frames, of which one has already run.
    run(5 + 30);  // the rest of the delay, then one leg
    EXPECT_NEAR(rectOf(element).AnchoredPosition.x, 200.0f, 0.5f);
    run(30);
    EXPECT_NEAR(rectOf(element).AnchoredPosition.x, -100.0f, 0.5f);
    // The turns come exactly 30 frames apart, so the delay is waited out once and not again before
    // each leg. Half a leg from -100 is -100 + 150 = 50.
    run(15);
    EXPECT_NEAR(rectOf(element).AnchoredPosition.x, 50.0f, 6.0f) << "on its way out again";
    EXPECT_NEAR(rectOf(element).AnchoredPosition.y, 50.0f, 1e-4f);

    element.setActive(false);
    // Compared exactly because the stored position itself is put back, while the anchored position
    // is worked out from it and gets a small tolerance.
    EXPECT_EQ(element.transform().localPosition(), startLocal);
    EXPECT_NEAR(rectOf(element).AnchoredPosition.x, -100.0f, 1e-3f) << "the layout takes the snap back in";
    EXPECT_FALSE(tweens().isTweening(element));
    run(20);
    EXPECT_NEAR(rectOf(element).AnchoredPosition.x, -100.0f, 1e-3f);

    element.setActive(true);
    // Showing it again waits out the 6 frames of delay once more before the 15 frames of sliding.
    run(6 + 15);
    EXPECT_NEAR(rectOf(element).AnchoredPosition.x, 50.0f, 6.0f) << "slides from the start again";
}

TEST_F(FrontWorld, FadeTweenHiddenHalfwayComesBackAtItsStartValueAndFadesAgain) {
    engine::Object& element = hiddenElement("Fader");
    auto& fade = element.addComponent<game::FadeTween>();
    fade.Time = 1.0f, fade.startvalue = 0.2f, fade.start = true;
    element.setActive(true);
    // One second is 60 frames, so 30 of them give 0.2 + 0.8 / 2 = 0.6.
    run(30);
    EXPECT_NEAR(imageOf(element).alpha(), 0.6f, 0.02f);

    element.setActive(false);
    EXPECT_NEAR(imageOf(element).alpha(), 0.2f, 1e-6f) << "back to startvalue at once";
    // Longer than the whole 60-frame fade, so any fade still alive would have reached full alpha
    // by now.
    run(90);
    EXPECT_NEAR(imageOf(element).alpha(), 0.2f, 1e-6f) << "its fades do not go on brightening the hidden element";

    element.setActive(true);
    run(30);
    EXPECT_NEAR(imageOf(element).alpha(), 0.6f, 0.02f) << "from startvalue, the same fade again";
    run(30);
    EXPECT_NEAR(imageOf(element).alpha(), 1.0f, 1e-5f);
}

TEST_F(FrontWorld, FadeTweenLeavesOtherTweensOfItsElementAlone) {
    engine::Object& element = hiddenElement("Fader");
    auto& fade = element.addComponent<game::FadeTween>();
    fade.Time = 1.0f;
    element.setActive(true);
    run(1);
    // Added by the test and not by the component. Hiding must therefore cancel the fade by its own
    // tween rather than clear everything running on the element, which would take this one too.
    tweens().scale(element, glm::vec3(2.0f), 1.0f);
    run(10);
    element.setActive(false);
    EXPECT_TRUE(tweens().isTweening(element)) << "someone else's scale tween";
    // With the 10 frames already run this exceeds the scale tween's 60, so it finishes even though
    // its element is hidden.
    run(60);
    EXPECT_NEAR(element.transform().localScale().x, 2.0f, 1e-5f);
}

TEST_F(FrontWorld, FillAmountTweenStartsEmptyAndFillsAfreshEachTimeItIsShown) {
    engine::Object& element = hiddenElement("Bar");
    imageOf(element).Fill = engine::FillMethod::Horizontal;
    imageOf(element).FillAmount = 1.0f;  // as authored: full
    auto& fill = element.addComponent<game::FIlAmountTween>();
    fill.Delay = kDelay, fill.Time = 1.0f, fill.startvalue = 0.25f, fill.EndVAlue = 0.75f, fill.start = true;

    // Repeated so that anything one showing leaves behind, such as a live tween or a half-full
    // bar, would spoil the readings of the next.
    for (int showing = 0; showing < 3; ++showing) {
        element.setActive(true);
        run(1);
        EXPECT_NEAR(imageOf(element).fillAmount(), 0.0f, 1e-6f) << "showing " << showing << ": empty";
        // The first frame and these 11 make up the delay of 12; then 30 of 60 frames give 0.25 +
        // 0.5 / 2 = 0.5.
        run(11 + 30);
        EXPECT_NEAR(imageOf(element).fillAmount(), 0.5f, 0.01f) << "half way from 0.25 to 0.75";
        element.setActive(false);
        EXPECT_NEAR(imageOf(element).fillAmount(), 0.0f, 1e-6f) << "emptied when hidden";
        run(90);
        EXPECT_NEAR(imageOf(element).fillAmount(), 0.0f, 1e-6f) << "and it stays empty while hidden";
    }
    element.setActive(true);
    // Delay, full tween and one spare frame, this time without hiding, to see that it stops at
    // EndVAlue and not at a full bar.
    run(12 + 60 + 1);
    EXPECT_NEAR(imageOf(element).fillAmount(), 0.75f, 1e-5f);
}

TEST_F(FrontWorld, TweensOnElementsWithoutWhatTheyAnimateAreReportedOnce) {
    // Created directly instead of through hiddenElement(), so it has neither a RectTransform nor
    // an Image and is active from the outset.
    engine::Object& bare = world.createObject("Bare", &canvas());
    bare.addComponent<game::MoveTween>();
    bare.addComponent<game::FadeTween>().start = true;
    bare.addComponent<game::FIlAmountTween>().start = true;
    run(2);
    // Hiding and showing gives each component a second occasion to complain. The exact count of 1
    // shows that the report is not repeated and that a missing component does not break the hide
    // path.
    bare.setActive(false);
    bare.setActive(true);
    run(2);
    EXPECT_EQ(log->count("MoveTween on \"Canvas/Bare\": no RectTransform to slide"), 1u);
    EXPECT_EQ(log->count("FadeTween on \"Canvas/Bare\": no Image or Text to fade"), 1u);
    EXPECT_EQ(log->count("FIlAmountTween on \"Canvas/Bare\": no Image to fill"), 1u);
}

}  // namespace
