// The order of lifecycle hooks and frame steps, as a recording component sees them.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "support/TestComponents.h"

using namespace testing_support;
using engine::Object;
using engine::World;

namespace {

// A double, so that sixty steps add up to one second within the 1e-9 tolerance the time checks
// use.
constexpr double kFrame = 1.0 / 60.0;

// Returns the recorder so that a caller can change it further before attaching, as the
// disabled-at-load case does with setEnabled(false).
Recorder& addRecorder(Object& object, const std::string& label) {
    // Detached objects stay inert, so the label is set before any hook runs.
    auto& r = object.addComponent<Recorder>();
    r.label = label;
    return r;
}

// The active flag and the recorder are both in place before the object joins the world, so the
// caller's attach is the first point where a hook can run. The recorder's label is the object's
// name, which is why entries read "A:create".
Object& makeDetached(World& world, const std::string& name, bool active) {
    Object& o = world.createDetachedObject(name);
    o.setActive(active);
    addRecorder(o, name);
    return o;
}

// One row of the table test. The scenario drives a fresh world and also pushes its own "--"
// markers into the journal, so the expected list shows which hooks ran inside a call and which
// waited for the next step.
struct LifecycleCase {
    const char* name;
    std::function<void(World&)> scenario;
    std::vector<std::string> expected;
};

class LifecycleOrder : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(LifecycleOrder, HooksArriveInOrder) {
    // The journal is shared by every test in the program, so entries from an earlier test would
    // otherwise lead the list.
    clearJournal();
    {
        // The inner block ends the world's life before the journal is read. Its teardown entries
        // therefore land after the "--quit" marker the scenario pushed last.
        World world;
        GetParam().scenario(world);
    }
    // Quitting destroys what is left; the scenarios end before that.
    std::vector<std::string> seen;
    for (auto& e : journal()) {
        // A scenario that forgets this marker would have the teardown hooks compared as well, and
        // would fail.
        if (e == "--quit") break;
        seen.push_back(e);
    }
    // The whole list is compared, so an extra or repeated hook fails a case just as a missing one
    // does.
    EXPECT_EQ(seen, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, LifecycleOrder,
    ::testing::Values(
        LifecycleCase{"ActiveObjectFirstFrame",
                      [](World& w) {
                          // Attaching an active object runs create and enable inside the call,
                          // which is why both precede "--step". Start waits for the frame, where
                          // it comes before the fixed step.
                          w.attach(makeDetached(w, "A", true), nullptr);
                          journal().push_back("--step");
                          w.step(0.02f);  // exactly one fixed step
                          journal().push_back("--quit");
                      },
                      {"A:create", "A:enable", "--step", "A:start", "A:fixed", "A:update", "A:late"}},
        LifecycleCase{"LoadedInactiveIsCreatedAtFirstActivation",
                      [](World& w) {
                          Object& b = makeDetached(w, "B", false);
                          w.attach(b, nullptr);
                          // Nothing is expected before "--activate": an inactive object gets no
                          // hook from being attached or stepped, not even create.
                          w.step(kFrame);
                          journal().push_back("--activate");
                          // Create and enable run inside this call, and start follows in the next
                          // step. Game time then stands at about 0.0167 + 0.001 = 0.0177 s, still
                          // short of the 0.02 s a fixed step needs.
                          b.setActive(true);
                          w.step(0.001f);  // no fixed step falls in this frame
                          journal().push_back("--quit");
                      },
                      {"--activate", "B:create", "B:enable", "B:start", "B:update", "B:late"}},
        LifecycleCase{"DeactivatedStopsSteppingAndStartsOnlyOnce",
                      [](World& w) {
                          Object& a = makeDetached(w, "A", true);
                          w.attach(a, nullptr);
                          w.step(0.001f);
                          // Disable runs at once, inside the call. The step after it adds no
                          // entry.
                          a.setActive(false);
                          w.step(0.001f);
                          journal().push_back("--again");
                          // The second activation repeats enable, but neither create nor start.
                          // The three short steps come to 0.003 s, so no fixed step appears in the
                          // list either.
                          a.setActive(true);
                          w.step(0.001f);
                          journal().push_back("--quit");
                      },
                      {"A:create", "A:enable", "A:start", "A:update", "A:late", "A:disable", "--again", "A:enable",
                       "A:update", "A:late"}},
        LifecycleCase{"ChildOfInactiveParentWaitsForIt",
                      [](World& w) {
                          Object& parent = makeDetached(w, "P", false);
                          Object& child = makeDetached(w, "C", true);
                          w.attach(parent, nullptr);
                          // The child's own flag is true, yet it stays without hooks because its
                          // parent is inactive.
                          w.attach(child, &parent);
                          w.step(0.001f);
                          journal().push_back("--parent");
                          // One call brings in both objects, and the parent has had create and
                          // enable before the child gets its create. No step follows, so no start
                          // is expected.
                          parent.setActive(true);
                          journal().push_back("--quit");
                      },
                      {"--parent", "P:create", "P:enable", "C:create", "C:enable"}},
        LifecycleCase{"ATreeEntersParentFirstAndLeavesParentFirst",
                      // P has children A (with its child A1) and B, in that order.
                      [](World& w) {
                          // The root stays inactive while the tree is built, so the attach calls
                          // below add no entries and the whole tree enters at one point.
                          Object& p = makeDetached(w, "P", false);
                          Object& a = makeDetached(w, "A", true);
                          Object& a1 = makeDetached(w, "A1", true);
                          Object& b = makeDetached(w, "B", true);
                          w.attach(p, nullptr);
                          w.attach(a, &p);
                          w.attach(a1, &a);
                          w.attach(b, &p);
                          journal().push_back("--activate");
                          p.setActive(true);
                          // Each phase finishes for the whole tree before the next begins: four
                          // starts, then four updates, then four lates, each time in the order P,
                          // A, A1, B.
                          w.step(0.001f);
                          journal().push_back("--deactivate");
                          // Leaving uses the same depth-first order as entering, not the reverse,
                          // so a parent is disabled while its children are still enabled.
                          p.setActive(false);
                          journal().push_back("--reactivate");
                          p.setActive(true);
                          journal().push_back("--destroy");
                          // This only marks the tree. The following step still runs update and
                          // late on the four objects, then disables them all, and only then
                          // destroys them all, parent first in both passes.
                          w.destroy(p);
                          w.step(0.001f);
                          journal().push_back("--quit");
                      },
                      {"--activate", "P:create", "P:enable", "A:create", "A:enable", "A1:create", "A1:enable",
                       "B:create", "B:enable", "P:start", "A:start", "A1:start", "B:start", "P:update", "A:update",
                       "A1:update", "B:update", "P:late", "A:late", "A1:late", "B:late", "--deactivate", "P:disable",
                       "A:disable", "A1:disable", "B:disable", "--reactivate", "P:enable", "A:enable", "A1:enable",
                       "B:enable", "--destroy", "P:update", "A:update", "A1:update", "B:update", "P:late", "A:late",
                       "A1:late", "B:late", "P:disable", "A:disable", "A1:disable", "B:disable", "P:destroy",
                       "A:destroy", "A1:destroy", "B:destroy"}},
        LifecycleCase{"DestroyedMidFrameFinishesTheFrameThenGoes",
                      [](World& w) {
                          Object& a = makeDetached(w, "A", true);
                          Object& b = makeDetached(w, "B", true);
                          w.attach(a, nullptr);
                          w.attach(b, nullptr);
                          w.step(0.001f);
                          // Drops the entries of setup and the first frame, so the expected list
                          // covers just the frame in which the destroy happens.
                          clearJournal();
                          // A updates before B, so B is already marked when its own turn comes,
                          // and it must still get update and late. The lambda holds a reference to
                          // b, so no further step may follow the next one, or it would use a
                          // destroyed object.
                          a.getComponent<Recorder>()->whenUpdating = [&b](Recorder& r) { r.world().destroy(b); };
                          w.step(0.001f);
                          journal().push_back("--quit");
                      },
                      {"A:update", "B:update", "A:late", "B:late", "B:disable", "B:destroy"}},
        LifecycleCase{"DisabledComponentKeepsItsObjectButStopsStepping",
                      [](World& w) {
                          Object& a = makeDetached(w, "A", true);
                          w.attach(a, nullptr);
                          w.step(0.001f);
                          // The object stays active. Switching off the component alone is enough
                          // to give it a disable and to keep it out of the next frame.
                          a.getComponent<Recorder>()->setEnabled(false);
                          w.step(0.001f);
                          journal().push_back("--quit");
                      },
                      {"A:create", "A:enable", "A:start", "A:update", "A:late", "A:disable"}},
        LifecycleCase{"DisabledAtLoadIsCreatedButNotEnabled",
                      [](World& w) {
                          Object& a = w.createDetachedObject("A");
                          // Disabled before the attach, so the attach gives it create without
                          // enable. An inactive object, by contrast, would not get create either.
                          addRecorder(a, "A").setEnabled(false);
                          w.attach(a, nullptr);
                          w.step(0.001f);
                          journal().push_back("--enable");
                          // Enable runs here for the first time, and start, which the earlier step
                          // skipped, comes in the step that follows.
                          a.getComponent<Recorder>()->setEnabled(true);
                          w.step(0.001f);
                          journal().push_back("--quit");
                      },
                      {"A:create", "--enable", "A:enable", "A:start", "A:update", "A:late"}}),
    [](const auto& p) { return std::string(p.param.name); });

// The early recorder is attached last but comes first in each phase, so its type's execution order
// outranks position in the scene. The two plain recorders tie and keep the order in which they
// were attached.
TEST(Lifecycle, StartRunsInExecutionOrderThenSceneOrder) {
    clearJournal();
    World world;
    for (const char* label : {"late1", "late2"}) {
        Object& o = world.createDetachedObject(label);
        o.addComponent<Recorder>().label = label;
        world.attach(o, nullptr);
    }
    Object& early = world.createDetachedObject("early");
    early.addComponent<EarlyRecorder>().label = "early";
    world.attach(early, nullptr);
    // Removes the create and enable entries the attach calls wrote, leaving exactly one frame to
    // compare.
    clearJournal();
    world.step(0.001f);
    const std::vector<std::string> expected = {"early:start", "late1:start", "late2:start",  "early:update",
                                               "late1:update", "late2:update", "early:late", "late1:late",
                                               "late2:late"};
    EXPECT_EQ(journal(), expected);
}

TEST(Lifecycle, QuittingDisablesAndDestroysEverything) {
    clearJournal();
    {
        // The end of this block is the quit under test. The journal is cleared as the last
        // statement inside, so what remains can only come from the world's destructor.
        World world;
        world.attach(makeDetached(world, "A", true), nullptr);
        world.step(0.001f);
        clearJournal();
    }
    EXPECT_EQ(journal(), (std::vector<std::string>{"A:disable", "A:destroy"}));
}

TEST(Lifecycle, FixedStepsFollowGameTime) {
    World world;
    clearJournal();
    world.attach(makeDetached(world, "A", true), nullptr);
    // Sixty frames of 1/60 s give 1 s of game time, and 1 / 0.02 = 50 fixed steps, so some frames
    // run no fixed step.
    for (int i = 0; i < 60; ++i) world.step(kFrame);
    auto fixedCount = [] { return std::count(journal().begin(), journal().end(), "A:fixed"); };
    EXPECT_EQ(fixedCount(), 50);  // one second of 0.02 s steps
    // With the scale at zero the next sixty frames add nothing to game time, which stays at 1 s
    // with 50 fixed steps, while unscaled time goes on to 2 s.
    world.time().setTimeScale(0.0f);
    for (int i = 0; i < 60; ++i) world.step(kFrame);
    EXPECT_EQ(fixedCount(), 50);
    EXPECT_NEAR(world.time().time(), 1.0, 1e-9);
    EXPECT_NEAR(world.time().unscaledTime(), 2.0, 1e-9);
}

TEST(Lifecycle, AStepRunsEveryUpdatingComponentOnce) {
    World world;
    std::vector<testing_support::Counter*> counters;
    // The pointers are kept for the final check, so no counter may be destroyed before the loop
    // that reads them.
    for (int i = 0; i < 5; ++i) counters.push_back(&world.createObject("c").addComponent<testing_support::Counter>());
    // Toggle one off and on within a frame: it must not end up on the list twice.
    counters[2]->setEnabled(false);
    counters[2]->setEnabled(true);
    for (int i = 0; i < 3; ++i) world.step(kFrame);
    // The same toggle again, now on a component that has already been through three frames rather
    // than one that has yet to run.
    counters[2]->setEnabled(false);
    counters[2]->setEnabled(true);
    world.step(kFrame);
    // Three frames before the second toggle and one after make 4. A duplicate list entry would
    // push the third counter above that, and a lost one would leave it below.
    for (auto* c : counters) EXPECT_EQ(c->updates, 4);
}

TEST(Lifecycle, MissingReferenceIsLoggedWithTheFieldAndTheFrameGoesOn) {
    auto capture = std::make_shared<engine::CaptureLogSink>();
    // The sink is installed before the world exists, so anything the world logs from its
    // construction on is captured.
    engine::ScopedLogSink scope(capture);
    World world;
    clearJournal();
    Object& a = makeDetached(world, "A", true);
    Object& b = makeDetached(world, "B", true);
    world.attach(a, nullptr);
    world.attach(b, nullptr);
    // Target was never assigned, so following it raises the missing-reference error inside A's
    // update.
    a.getComponent<Recorder>()->whenUpdating = [](Recorder& r) { r.Target->setActive(false); };
    world.step(kFrame);
    EXPECT_TRUE(capture->containsText("field \"Target\" is not set"));
    // The message also has to name the component type, the callback and the object, so that a log
    // line alone leads to the culprit.
    EXPECT_TRUE(capture->containsText("Recorder.onUpdate on \"A\""));
    // B updates after A, so this entry shows that the error did not cut the update phase short.
    EXPECT_NE(std::find(journal().begin(), journal().end(), "B:update"), journal().end());
    // The failing component itself is not dropped: it still gets the late phase of the same frame.
    EXPECT_NE(std::find(journal().begin(), journal().end(), "A:late"), journal().end());
}

TEST(Lifecycle, StaleHandleReadsUnsetAfterDestruction) {
    World world;
    Object& a = world.createObject("A");
    auto& counter = a.addComponent<testing_support::Counter>();
    // Two kinds of handle are taken, one to the object and one to its component, since destroying
    // the object has to unset both.
    engine::ObjectRef ref = &a;
    engine::Ref<testing_support::Counter> cref = &counter;
    world.destroy(a);
    EXPECT_TRUE(ref) << "destruction happens at the end of the frame";
    world.step(kFrame);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(cref);
    EXPECT_TRUE(ref == nullptr);
    // A new object may reuse the slot; the old handle must not see it.
    Object& b = world.createObject("B");
    // The equal index shows the slot really was reused, so the next check means something: a
    // handle that compared the index alone would now read B.
    EXPECT_EQ(b.ref().index(), ref.index());
    EXPECT_FALSE(ref);
    // Following an unset handle throws instead of returning a null object, and outside a callback
    // nothing catches it before the test does.
    EXPECT_THROW((void)ref->name(), engine::MissingReference);
}

TEST(Lifecycle, HandlesFromAnOldWorldReadUnsetInANewOne) {
    engine::ObjectRef stale;
    {
        World first;
        // The handle outlives its world, so testing it later must neither reach into that world
        // nor mistake an object of the second world for "A".
        stale = &first.createObject("A");
    }
    World second;
    second.createObject("B");
    EXPECT_FALSE(stale);
}

TEST(Lifecycle, DelayedDestroyWaitsForItsTime) {
    World world;
    Object& a = world.createObject("A");
    engine::ObjectRef ref = &a;
    world.destroy(a, 0.5f);
    // 29 frames reach 29/60 = 0.483 s, just short of the delay, so the object must still be there.
    // The thirtieth frame reaches 0.5 s and removes it before the step returns.
    for (int i = 0; i < 29; ++i) world.step(kFrame);
    EXPECT_TRUE(ref);
    world.step(kFrame);  // t = 0.5 s
    EXPECT_FALSE(ref);
}

}  // namespace
