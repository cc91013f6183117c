// The timer utility: tick order, owners, stopping, the scheduler's walk.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/ads/timers/TimersManager.h"

using game::TimedCallback;
using game::Timer;
using game::TimersManager;

namespace {

// One frame of game time. The tick counts expected below follow from it: a 0.5 s timer takes 0.5 *
// 60 = 30 frames.
constexpr double kFrame = 1.0 / 60.0;

// The order of the members matters. `scope` is built from `log`, so `log` must come first, and as
// members are destroyed in reverse, the world goes while its messages are still being captured.
struct TimerWorld {
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope{log};
    engine::World world;
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }
};

TEST(Timer, ATickRunsUpdatesThenCallbacksThenTheFinish) {
    std::vector<std::string> order;
    auto timer = std::make_shared<Timer>(1.0f, [&] { order.push_back("finish"); });
    // Each of these calls returns the timer, which is what lets them be chained. The callback at
    // 2.0 lies beyond the total of 1.0 and must not run, not even when the timer finishes.
    timer->AddOnUpdateAction([&](float t) { order.push_back("update " + std::to_string(t)); })
        ->AddCallback(0.5f, [&] { order.push_back("half"); })
        ->AddCallback(1.0f, [&] { order.push_back("end"); })
        ->AddCallback(2.0f, [&] { order.push_back("never"); });
    // The first tick brings the passed time to 0.5, just enough for "half". The second brings it
    // to 1.25, past both the callback at 1.0 and the total, so "end" and "finish" fall in one
    // tick, in that order.
    timer->Tick(0.5f);
    timer->Tick(0.75f);
    const std::vector<std::string> expected = {"update 0.500000", "half", "update 1.250000", "end", "finish"};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(timer->IsFinished());
    EXPECT_FLOAT_EQ(timer->RemainingTime(), -0.25f) << "the last tick overshoots the total";
}

TEST(Timer, ACancelledOrFiredCallbackNeverRunsAgain) {
    int runs = 0;
    // Due at time 0, so the first tick already fires it; the second tick shows that it stays
    // fired. The cancelled one adds 100 instead of 1, so a wrong total tells which of the two
    // misbehaved.
    auto callback = std::make_shared<TimedCallback>(0.0f, [&] { ++runs; });
    auto cancelled = std::make_shared<TimedCallback>(0.0f, [&] { runs += 100; });
    cancelled->DontFire();
    auto timer = std::make_shared<Timer>(5.0f, nullptr);
    // Handing over a ready-made callback returns that callback, not the timer, so this form cannot
    // be chained like the one that takes a time and an action.
    EXPECT_EQ(timer->AddCallback(callback), callback);
    timer->AddCallback(cancelled);
    timer->AddCallback(nullptr);  // unset entries are skipped
    timer->Tick(0.1f);
    timer->Tick(0.1f);
    EXPECT_EQ(runs, 1);
}

TEST(Timer, FailingActionsAndFinishedTimers) {
    // No frame is stepped here; the world is made for its log sink, which catches the warning.
    TimerWorld w;
    // Ticked by hand, a finish action's error reaches the caller, and the timer still ends.
    auto failingFinish = std::make_shared<Timer>(0.0f, [] { throw std::runtime_error("finish went wrong"); });
    EXPECT_THROW(failingFinish->Tick(0.1f), std::runtime_error);
    EXPECT_TRUE(failingFinish->IsFinished());
    // Ticking a finished timer only warns.
    failingFinish->Tick(0.1f);
    EXPECT_EQ(w.log->count("Timer already finished, It shouldn't be ticked again"), 1u);
    // A failing callback is still marked fired; its error reaches the caller.
    auto callback = std::make_shared<TimedCallback>(0.0f, [] { throw std::runtime_error("callback failed"); });
    // At 1.0 the callback is overdue, so its action runs and throws. Being marked fired all the
    // same keeps a failing action from being tried again on every later tick.
    EXPECT_THROW(callback->TryInvoke(1.0f), std::runtime_error);
    EXPECT_TRUE(callback->isFired);
}

TEST(Timer, AnUnsetOwnerIsRefused) {
    TimerWorld w;
    auto timer = std::make_shared<Timer>(1.0f, nullptr);
    // A refused owner still gives the timer back, so a chain of calls goes on unbroken.
    EXPECT_EQ(timer->SetOwner(engine::ObjectRef()), timer);
    EXPECT_FALSE(timer->ownerIsSet);
    EXPECT_TRUE(w.log->contains("Setting a null owner is not allowed."));
}

TEST(TimersManager, IsMadeOnFirstUseAndSurvivesSceneLoads) {
    TimerWorld w;
    // The fixture scenes are found by name under this root, so it has to be added before the first
    // load.
    w.world.assets().addRootFront(std::string(VELMORRA_TEST_FIXTURES) + "/core");
    ASSERT_TRUE(w.world.loadSceneNow("CoreNext"));
    EXPECT_EQ(TimersManager::TimersCount(), 0);
    EXPECT_EQ(w.world.findByPath("~Timer"), nullptr) << "counting does not create the scheduler";
    TimersManager::Add(std::make_shared<Timer>(10.0f, nullptr));
    // The second Add must find the scheduler that the first one made; the count of "~Timer" roots
    // below would be 2 if it made another.
    TimersManager::Add(std::make_shared<Timer>(10.0f, nullptr));
    EXPECT_EQ(TimersManager::TimersCount(), 2);
    int holders = 0;
    for (auto* root : w.world.roots()) holders += root->name() == "~Timer";
    EXPECT_EQ(holders, 1);
    // Unlike loadSceneNow above, this load is only asked for here and takes place while frames
    // run, hence the two frames before the scene name is checked.
    ASSERT_TRUE(w.world.loadScene("CoreBasic"));
    w.frames(2);
    EXPECT_EQ(w.world.sceneName(), "CoreBasic");
    EXPECT_TRUE(w.world.findByPath("~Timer"));
    EXPECT_EQ(TimersManager::TimersCount(), 2);
}

TEST(TimersManager, TicksOnGameTimeAndDropsFinishedTimers) {
    TimerWorld w;
    std::vector<float> updates;
    int finishes = 0;
    auto zero = TimersManager::Add(std::make_shared<Timer>(0.0f, [&] { ++finishes; }));
    // Adding an action after Add is early enough, since nothing ticks until a frame is stepped.
    zero->AddOnUpdateAction([&](float t) { updates.push_back(t); });
    auto longer = TimersManager::Add(std::make_shared<Timer>(1.0f, nullptr));
    w.frames(1);  // the scheduler, made by the first Add, starts and ticks in this frame
    ASSERT_EQ(updates.size(), 1u) << "a zero-length timer updates once and finishes in its first tick";
    // The action receives the time passed, one whole frame, and not a value cut down to the
    // timer's length of 0.
    EXPECT_NEAR(updates[0], kFrame, 1e-6);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(TimersManager::TimersCount(), 1);

    w.world.time().setTimeScale(0.0f);
    const float before = longer->passedTime;
    w.frames(30);
    // Compared exactly: with a time scale of 0 even a tiny advance in 30 frames would be wrong.
    EXPECT_EQ(longer->passedTime, before) << "no timer advances while time is stopped";
    w.world.time().setTimeScale(1.0f);

    // Stop finishes the timer but does not take it off the scheduler. The next frame still ticks
    // it once, which gives the warning, and then drops it. The count of exactly 1 also shows that
    // the zero-length timer was not ticked again after its finish.
    longer->Stop();
    w.frames(1);
    EXPECT_EQ(w.log->count("Timer already finished, It shouldn't be ticked again"), 1u);
    EXPECT_EQ(TimersManager::TimersCount(), 0);
}

TEST(TimersManager, AnOwnersDestructionEndsItsTimerQuietly) {
    TimerWorld w;
    engine::Object& owner = w.world.createObject("Panel");
    int updates = 0, finishes = 0;
    auto timer = std::make_shared<Timer>(1.0f, [&] { ++finishes; });
    // SetOwner and AddOnUpdateAction both return the timer, so the whole chain can be handed to
    // Add.
    TimersManager::Add(timer->SetOwner(&owner)->AddOnUpdateAction([&](float) { ++updates; }));
    w.frames(3);
    // Taken before the destroy, so the check below counts only what came after. The object lasts
    // to the end of the next frame, which adds one update; the frame after that finds the owner
    // gone and ends the timer without an update or a finish.
    const int seen = updates;
    EXPECT_GT(seen, 0);
    w.world.destroy(owner);
    w.frames(1);  // destroyed at the end of this frame
    w.frames(1);
    EXPECT_EQ(updates, seen + 1) << "the frame of the destroy still ticked";
    EXPECT_EQ(finishes, 0);
    EXPECT_TRUE(timer->IsFinished());
    EXPECT_EQ(TimersManager::TimersCount(), 0);
}

TEST(TimersManager, AFailingActionCostsNoOtherTimerItsTick) {
    TimerWorld w;
    int ticksOfOthers = 0;
    // One healthy timer is added before the failing one and one after it, so a walk cut short by
    // the error would cost one of them its tick, whichever way it goes.
    TimersManager::Add(std::make_shared<Timer>(5.0f, nullptr))->AddOnUpdateAction([&](float) { ++ticksOfOthers; });
    auto failing = TimersManager::Add(std::make_shared<Timer>(5.0f, nullptr));
    failing->AddCallback(0.0f, [] { throw std::runtime_error("bad callback"); });
    TimersManager::Add(std::make_shared<Timer>(5.0f, nullptr))->AddOnUpdateAction([&](float) { ++ticksOfOthers; });
    w.frames(3);
    EXPECT_EQ(ticksOfOthers, 6) << "two timers, three frames each";
    EXPECT_TRUE(w.log->containsText("bad callback"));
    // The failing timer stays too: its callback throws in the first frame only, being marked
    // fired, and its 5 s are far from over.
    EXPECT_EQ(TimersManager::TimersCount(), 3);
}

TEST(TimersManager, AFailingActionCostsItsTimerNeitherItsOtherActionsNorItsFinish) {
    TimerWorld w;
    std::vector<std::string> order;
    auto timer = TimersManager::Add(std::make_shared<Timer>(0.5f, [&] { order.push_back("finish"); }));
    // The failing update action and the failing callback each stand before a working one, so an
    // error that ended the tick early would be seen as a missing "update" or "callback".
    timer->AddOnUpdateAction([](float) { throw engine::MissingReference(nullptr, "the filler is gone"); })
        ->AddOnUpdateAction([&](float) { order.push_back("update"); })
        ->AddCallback(0.25f, [&] { throw std::runtime_error("callback failed"); })
        ->AddCallback(0.25f, [&] { order.push_back("callback"); });
    // Ten frames more than the 30 the timer needs, so an action still running after the finish
    // would spoil the counts below.
    w.frames(40);
    EXPECT_TRUE(timer->IsFinished()) << "the failing update action runs on every tick, yet the timer ends on time";
    EXPECT_EQ(TimersManager::TimersCount(), 0);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(std::count(order.begin(), order.end(), "finish"), 1);
    EXPECT_EQ(std::count(order.begin(), order.end(), "callback"), 1);
    EXPECT_EQ(order.back(), "finish");
    EXPECT_EQ(std::count(order.begin(), order.end(), "update"), 30) << "every tick of a 0.5 s timer at 60 frames";
    EXPECT_TRUE(w.log->containsText("callback failed"));
    EXPECT_TRUE(w.log->containsText("the filler is gone"));
}

TEST(TimersManager, AFailingFinishIsReportedThroughTheErrorBoundaryAndTheTimerEnds) {
    TimerWorld w;
    int others = 0;
    // Due after about six frames, so the ten stepped below leave some in which a timer not dropped
    // would report its error again; the log must hold it once.
    TimersManager::Add(std::make_shared<Timer>(0.1f, [] { throw std::runtime_error("finish went wrong"); }));
    TimersManager::Add(std::make_shared<Timer>(5.0f, nullptr))->AddOnUpdateAction([&](float) { ++others; });
    w.frames(10);
    EXPECT_EQ(w.log->count("error: finish went wrong (TimersManager.Timer.Tick on \"" +
                           TimersManager::instance->object().path() + "\")"),
              1u);
    EXPECT_EQ(TimersManager::TimersCount(), 1) << "the failed timer is gone, the other one runs on";
    // One update in each of the ten frames, including the one in which the other timer's finish
    // threw.
    EXPECT_EQ(others, 10);
}

}  // namespace
