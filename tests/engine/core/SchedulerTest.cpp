// Delayed calls and routines on game time.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "support/TestComponents.h"

using namespace testing_support;
using engine::Object;
using engine::World;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The members depend on their order: the object comes from the world and the recorder from the
// object, so each must be declared after the one it uses.
struct Fixture {
    World world;
    Object& object = world.createObject("Host");
    // The lambda runs at once while the members are being initialised. It may use object because
    // that reference is already bound.
    Recorder& recorder = [this]() -> Recorder& {
        auto& r = object.addComponent<Recorder>();
        r.label = "host";
        return r;
    }();
    // Runs after the member initialisers, so it also removes whatever adding the recorder wrote to
    // the journal.
    Fixture() { clearJournal(); }
    int count(const std::string& entry) const {
        return static_cast<int>(std::count(journal().begin(), journal().end(), entry));
    }
    // The frame on which `entry` first appeared, counting from 1.
    int frameOf(const std::string& entry, int maxFrames) {
        // Counts the steps made in this call, not the world's own frame number, and leaves the
        // world advanced by that many frames. An entry that never shows up gives -1.
        for (int frame = 1; frame <= maxFrames; ++frame) {
            world.step(kFrame);
            if (count(entry) > 0) return frame;
        }
        return -1;
    }
};

TEST(DelayedCalls, FireOnTheFrameTheirTimeIsReached) {
    struct Case {
        float delay;
        int frame;
    };
    // The expected frame is the delay in frames, rounded up and at least 1. A delay of 0.5 s is 30
    // frames, 0.01 s is less than one frame and fires on the first, and 0.02 s is more than one
    // and needs the second.
    for (const Case c : {Case{0.0f, 1}, Case{0.5f, 30}, Case{2.0f, 120}, Case{0.01f, 1}, Case{0.02f, 2}}) {
        Fixture f;
        f.recorder.invoke("Ping", c.delay);
        EXPECT_EQ(f.frameOf("host:Ping", 200), c.frame) << "delay " << c.delay;
    }
}

TEST(DelayedCalls, SurviveDeactivationButNotDestruction) {
    Fixture f;
    f.recorder.invoke("Ping", 0.1f);
    f.object.setActive(false);
    // The call is due after 0.1 / (1/60) = 6 frames, so ten leave some margin and would also
    // reveal a second firing.
    for (int i = 0; i < 10; ++i) f.world.step(kFrame);
    EXPECT_EQ(f.count("host:Ping"), 1);

    Object& doomed = f.world.createObject("Doomed");
    auto& r = doomed.addComponent<Recorder>();
    r.label = "doomed";
    r.invoke("Ping", 0.1f);
    // The same method is scheduled by name and by member pointer, since destruction has to drop
    // both kinds.
    r.invoke(&Recorder::Ping, 0.1f);
    // The object goes at the end of the next frame, well before the calls fall due on the sixth.
    f.world.destroy(doomed);
    for (int i = 0; i < 10; ++i) f.world.step(kFrame);
    EXPECT_EQ(f.count("doomed:Ping"), 0);
    EXPECT_EQ(f.world.pendingDelayedCalls(), 0u);
}

TEST(DelayedCalls, TiesRunInSchedulingOrderAndCancelledOnesNever) {
    World world;
    clearJournal();
    auto& a = world.createObject("A").addComponent<Recorder>();
    a.label = "a";
    auto& b = world.createObject("B").addComponent<Recorder>();
    b.label = "b";
    // Disabling the components does not hold back their delayed calls, and the expected list
    // relies on that.
    a.setEnabled(false);  // keep the journal to the calls themselves
    b.setEnabled(false);
    a.invoke("Ping", 0.5f);
    b.invoke("Ping", 0.5f);
    a.invoke(&Recorder::Ping, 0.5f);
    b.invoke("Ping", 0.2f);
    EXPECT_TRUE(b.isInvoking("Ping"));
    // Cancelling affects only this component, so a's two calls stay pending.
    b.cancelInvoke("Ping");
    EXPECT_FALSE(b.isInvoking("Ping"));
    b.invoke("Ping", 0.6f);
    clearJournal();
    // One second covers the latest call, due at 0.6 s on frame 36. The two calls of a tie at 0.5 s
    // and run first.
    for (int i = 0; i < 60; ++i) world.step(kFrame);
    // Cancelling by name drops both of b's pending "Ping" calls; the later one stands.
    const std::vector<std::string> expected = {"a:Ping", "a:Ping", "b:Ping"};
    EXPECT_EQ(journal(), expected);
}

TEST(DelayedCalls, UnknownOrArgumentTakingMethodsAreLoggedErrors) {
    auto capture = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(capture);
    Fixture f;
    f.recorder.invoke("NoSuchMethod", 0.1f);
    // The method exists but needs an argument that a delayed call by name does not supply. Both
    // mistakes are reported by invoke itself, before any frame runs, and leave nothing pending.
    f.recorder.invoke("PingWith", 0.1f);
    EXPECT_TRUE(capture->containsText("has no method \"NoSuchMethod\""));
    EXPECT_TRUE(capture->containsText("PingWith takes an integer"));
    EXPECT_EQ(f.world.pendingDelayedCalls(), 0u);
}

TEST(DelayedCalls, TimeScaleZeroFreezesThem) {
    Fixture f;
    f.recorder.invoke("Ping", 0.1f);
    f.world.time().setTimeScale(0.0f);
    for (int i = 0; i < 60; ++i) f.world.step(kFrame);
    EXPECT_EQ(f.count("host:Ping"), 0);
    f.world.time().setTimeScale(1.0f);
    // The frozen frames used up none of the delay, so the full 0.1 s, or six frames, still has to
    // pass from here.
    EXPECT_EQ(f.frameOf("host:Ping", 20), 6);
}

// A component whose routines note their progress.
class Sequencer : public engine::Component {
public:
    std::vector<std::string> steps;
    // The label is taken by value because the coroutine keeps its own copy across the wait. A
    // reference to the caller's temporary would be dead when the routine resumes.
    engine::Routine waitThenNote(float seconds, std::string label) {
        steps.push_back(label + " begin@" + std::to_string(world().time().frameCount()));
        co_await engine::waitSeconds(seconds);
        steps.push_back(label + " end@" + std::to_string(world().time().frameCount()));
    }
    engine::Routine everyFrame(int count) {
        for (int i = 0; i < count; ++i) {
            steps.push_back("tick@" + std::to_string(world().time().frameCount()));
            // This wait also follows the last tick, so the routine is still running for one frame
            // after it has noted its final step.
            co_await engine::nextFrame();
        }
    }
    engine::Routine untilEndOfFrame() {
        co_await engine::endOfFrame();
        steps.push_back("eof@" + std::to_string(world().time().frameCount()));
    }
    engine::Routine deactivateSelf() {
        // Without this wait the deactivation would run inside startRoutine. With it, the object is
        // switched off while the world is resuming the routine, which is the harder case.
        co_await engine::waitSeconds(0.0f);
        steps.push_back("before");
        object().setActive(false);
        co_await engine::nextFrame();
        steps.push_back("after");  // never reached: the routine stopped with its object
    }
    engine::Routine failing() {
        // Puts the error into a resumed step, so that it arises inside the world's frame and not
        // in the code that started the routine.
        co_await engine::nextFrame();
        engine::ObjectRef unset;
        unset->setActive(false);
    }
};

TEST(Routines, WaitsLastAtLeastOneFrame) {
    World world;
    auto& s = world.createObject("S").addComponent<Sequencer>();
    world.step(kFrame);  // frame 1
    s.startRoutine(s.waitThenNote(0.005f, "short"));
    s.startRoutine(s.waitThenNote(0.0f, "zero"));
    s.startRoutine(s.waitThenNote(0.1f, "tenth"));
    // These are frames 2 to 11. The 0.1 s wait takes six frames and so ends on frame 1 + 6 = 7.
    // "zero" was started after "short" but is due earlier, so it resumes first on frame 2.
    for (int i = 0; i < 10; ++i) world.step(kFrame);
    // Due times order the resumes; even a zero wait resumes on the next frame.
    const std::vector<std::string> expected = {"short begin@1", "zero begin@1", "tenth begin@1",
                                               "zero end@2",    "short end@2",  "tenth end@7"};
    EXPECT_EQ(s.steps, expected);
}

TEST(Routines, NextFrameAndEndOfFrame) {
    World world;
    auto& s = world.createObject("S").addComponent<Sequencer>();
    world.step(kFrame);
    // The first tick is noted with frame number 1, because starting a routine runs it at once up
    // to its first wait.
    s.startRoutine(s.everyFrame(3));
    s.startRoutine(s.untilEndOfFrame());
    for (int i = 0; i < 5; ++i) world.step(kFrame);
    // Started between frames 1 and 2: the end-of-frame wait ends after frame 2's routine steps.
    const std::vector<std::string> expected = {"tick@1", "tick@2", "eof@2", "tick@3"};
    EXPECT_EQ(s.steps, expected);
    // The last tick falls on frame 3 and the wait behind it ends on frame 4, so five steps are
    // enough for both routines to finish.
    EXPECT_EQ(world.runningRoutines(), 0u);
}

TEST(Routines, StopWithDeactivationAndDestructionAndFreezeAtTimeScaleZero) {
    World world;
    Object& a = world.createObject("A");
    auto& s = a.addComponent<Sequencer>();
    s.startRoutine(s.waitThenNote(0.1f, "x"));
    a.setActive(false);
    // Deactivation stops the routine inside the call, with no step needed. Destruction, tested
    // next, takes effect only at the end of the frame.
    EXPECT_EQ(world.runningRoutines(), 0u);

    Object& b = world.createObject("B");
    auto& t = b.addComponent<Sequencer>();
    t.startRoutine(t.waitThenNote(0.1f, "y"));
    world.destroy(b);
    world.step(kFrame);
    EXPECT_EQ(world.runningRoutines(), 0u);

    Object& c = world.createObject("C");
    auto& u = c.addComponent<Sequencer>();
    u.startRoutine(u.waitThenNote(0.05f, "z"));
    world.time().setTimeScale(0.0f);
    for (int i = 0; i < 30; ++i) world.step(kFrame);
    // The single entry is the one noted at the start, before the wait.
    EXPECT_EQ(u.steps.size(), 1u) << "frozen while time is stopped";
    world.time().setTimeScale(1.0f);
    // The wait of 0.05 s is three frames, so five are enough to see it end.
    for (int i = 0; i < 5; ++i) world.step(kFrame);
    EXPECT_EQ(u.steps.size(), 2u);
    // Disabling the component alone does not stop its routines.
    u.startRoutine(u.waitThenNote(0.05f, "w"));
    u.setEnabled(false);
    for (int i = 0; i < 5; ++i) world.step(kFrame);
    // rfind with position 0 tests whether the entry starts with this text, which leaves the frame
    // number open.
    EXPECT_EQ(u.steps.back().rfind("w end@", 0), 0u);
}

TEST(Routines, ARoutineThatDeactivatesItsOwnObjectStopsSafely) {
    World world;
    auto& s = world.createObject("S").addComponent<Sequencer>();
    s.startRoutine(s.deactivateSelf());
    // The first step resumes the routine, which notes "before" and then stops itself from within.
    // The remaining steps would reveal a stopped routine being resumed again.
    for (int i = 0; i < 5; ++i) world.step(kFrame);
    EXPECT_EQ(s.steps, (std::vector<std::string>{"before"}));
    EXPECT_EQ(world.runningRoutines(), 0u);
}

TEST(Routines, AnErrorInsideARoutineIsLoggedAndEndsIt) {
    auto capture = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(capture);
    World world;
    auto& s = world.createObject("S").addComponent<Sequencer>();
    s.startRoutine(s.failing());
    for (int i = 0; i < 3; ++i) world.step(kFrame);
    EXPECT_TRUE(capture->containsText("MissingReference"));
    // A routine has no callback name of its own, so the report uses "routine" in that place, with
    // the component type and the object as for any callback.
    EXPECT_TRUE(capture->containsText("Sequencer.routine on \"S\""));
    EXPECT_EQ(world.runningRoutines(), 0u);
}

TEST(Routines, CannotStartOnAnInactiveObject) {
    auto capture = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(capture);
    World world;
    Object& a = world.createObject("A");
    auto& s = a.addComponent<Sequencer>();
    a.setActive(false);
    // Calling everyFrame only creates the routine; its body waits for startRoutine. A refused
    // start therefore returns an empty reference and leaves no tick behind.
    EXPECT_FALSE(s.startRoutine(s.everyFrame(2)));
    EXPECT_TRUE(s.steps.empty());
    EXPECT_TRUE(capture->containsText("is inactive"));
}

TEST(Routines, StoppingAnEmptyReferenceStopsNothing) {
    World world;
    auto& s = world.createObject("S").addComponent<Sequencer>();
    world.step(kFrame);
    // A routine that has ended leaves its slot free; a component still holding an
    // empty reference must not "stop" that free slot.
    s.startRoutine(s.everyFrame(1));
    // The single tick is noted at the start and the wait after it ends on the next frame, so the
    // routine is over and its slot is free by the end of this loop.
    for (int i = 0; i < 2; ++i) world.step(kFrame);
    s.stopRoutine(engine::RoutineRef{});
    s.startRoutine(s.everyFrame(3));
    // The same stop once more, this time with a routine running that it must leave alone.
    s.stopRoutine(engine::RoutineRef{});
    for (int i = 0; i < 4; ++i) world.step(kFrame);
    // One tick from the first routine and three from the second make 4. A smaller count would mean
    // that an empty reference had stopped something.
    EXPECT_EQ(s.steps.size(), 4u);
}

}  // namespace
