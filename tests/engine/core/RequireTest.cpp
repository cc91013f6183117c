// Checked component access: require<T>() returns the component or raises a
// missing-reference error that the callback boundary logs with the field, the
// object that lacked the component and the type it lacked, and the frame goes on.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "support/TestComponents.h"

using testing_support::Counter;
using testing_support::Recorder;

namespace {

// Member order matters here. The scope takes the sink, so log has to come first; the world comes
// last, so it is built with the sink in place and destroyed before the sink is removed.
struct RequireWorld {
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope{log};
    engine::World world;

    // Keeps only error records, in the order they were logged, so that messages of other levels
    // cannot upset the counts below.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const auto& r : log->records())
            if (r.level == engine::LogLevel::Error) out.push_back(r.message);
        return out;
    }
};

TEST(Require, ReturnsTheComponentWhenItIsThere) {
    RequireWorld w;
    engine::Object& holder = w.world.createObject("Holder");
    Counter& counter = holder.addComponent<Counter>();
    engine::Object& self = w.world.createObject("Self");
    Recorder& recorder = self.addComponent<Recorder>();
    recorder.Target = &holder;
    engine::Ref<Counter> counterRef = &counter;

    // The four checks compare addresses, so each route must give the very component that was
    // added: through the object, an object field, a typed reference, and another component of the
    // same object.
    EXPECT_EQ(&holder.require<Counter>(), &counter);
    EXPECT_EQ(&recorder.Target.require<Counter>(), &counter);
    EXPECT_EQ(&counterRef.require<Counter>(), &counter);
    // A component searches its own object, so it can find itself.
    EXPECT_EQ(&recorder.require<Recorder>(), &recorder);
}

TEST(Require, AMissingComponentIsOneLoggedErrorAndTheFrameGoesOn) {
    struct Case {
        const char* name;
        // A plain function pointer accepts only lambdas without captures, so each case has to
        // reach what it needs through the recorder it is given.
        void (*use)(Recorder&);
        // The full text is compared. Its subject changes with the route: the field name with its
        // target, a list element such as "Targets[0]", or just the object's name when no field is
        // involved.
        const char* expected;
    };
    const Case cases[] = {
        {"a field whose object lacks the type", [](Recorder& r) { r.Target.require<Counter>().Add(); },
         "MissingReference: field \"Target\" (\"Holder\") has no Counter (Recorder.onUpdate on \"Self\")"},
        {"an unset field", [](Recorder& r) { r.Targets.at(0).require<Counter>().Add(); },
         "MissingReference: field \"Targets[0]\" is not set (Recorder.onUpdate on \"Self\")"},
        {"its own object", [](Recorder& r) { r.require<Counter>().Add(); },
         "MissingReference: \"Self\" has no Counter (Recorder.onUpdate on \"Self\")"},
        {"a child that is not there", [](Recorder& r) { r.Target->requireChild(2).setActive(false); },
         "MissingReference: \"Holder\" has no child 2 (Recorder.onUpdate on \"Self\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own log and world, so the error count below belongs to that case
        // alone.
        RequireWorld w;
        engine::Object& holder = w.world.createObject("Holder");
        engine::Object& self = w.world.createObject("Self");
        Recorder& recorder = self.addComponent<Recorder>();
        recorder.Target = &holder;
        // One entry that is present but unset, so the failure concerns the reference at index 0
        // and not an index outside the list.
        recorder.Targets = {engine::ObjectRef()};
        // The pointer is copied into the stored callback, which then does not depend on the loop
        // variable.
        auto use = c.use;
        recorder.whenUpdating = [use](Recorder& r) { use(r); };
        // Created after "Self", so its update follows the failing one in the same frame.
        Counter& after = w.world.createObject("After").addComponent<Counter>();

        // Two frames, because the failing component must be called again in the second: that makes
        // two errors, and two updates of the counter behind it.
        w.world.step(1.0 / 60.0);
        w.world.step(1.0 / 60.0);
        EXPECT_EQ(after.updates, 2) << "the components after it still run";
        const auto errors = w.errors();
        // An assert rather than an expect, because the next line indexes the list and must not run
        // when it is empty.
        ASSERT_EQ(errors.size(), 2u) << "one error per failing frame";
        EXPECT_EQ(errors[0], c.expected);
    }
}

TEST(Require, OutsideACallbackTheErrorReachesTheCaller) {
    RequireWorld w;
    engine::Object& holder = w.world.createObject("Holder");
    try {
        // No callback boundary surrounds this call, so the exception comes straight out. If it
        // returned normally, FAIL would report that.
        holder.require<Counter>();
        FAIL() << "no error";
    } catch (const engine::MissingReference& e) {
        // The exception carries its parts separately from the message text. For an object without
        // a parent, the path is simply its name.
        EXPECT_EQ(e.objectPath(), "Holder");
        EXPECT_EQ(e.lackedComponent(), "Counter");
    }
}

}  // namespace
