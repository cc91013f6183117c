// The services' delivery in the frame loop: work posted from other threads,
// timed work on the unscaled clock, and what waits for the next frame.

#include <gtest/gtest.h>

#include <thread>

#include "ServicesFixture.h"

using namespace services_test;

namespace {

// Needs install() to have run first, because system() dereferences the context's pointer without
// checking it.
class ServicesSystemTest : public ServicesTest {
protected:
    svc::ServicesSystem& system() { return *services.context.system; }
};

// Asks the world for its services system as well as the installed context, and expects the same
// object from both.
TEST_F(ServicesSystemTest, EveryWorldHasOneAtTheFrontOfTheSystems) {
    install();
    ASSERT_NE(services.context.system, nullptr);
    EXPECT_EQ(svc::ServicesSystem::of(*world), services.context.system);
    EXPECT_TRUE(system().onMainThread());
}

TEST_F(ServicesSystemTest, WorkPostedFromWorkersRunsOnTheMainThreadInTheFrame) {
    install();
    const auto mainThread = std::this_thread::get_id();
    constexpr int kThreads = 4, kEach = 50;
    // Sized before the workers start and filled only by posted work, so with delivery on one
    // thread the vectors need no lock.
    std::vector<std::vector<int>> seen(kThreads);
    bool offMain = false;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                system().post([&, t, i] {
                    offMain = offMain || std::this_thread::get_id() != mainThread;
                    seen[t].push_back(i);
                });
        });
    // Joining first puts all 200 posts (4 threads of 50) ahead of the step, so a single delivery
    // has to run them all.
    for (auto& w : workers) w.join();
    for (auto& s : seen) EXPECT_TRUE(s.empty()) << "nothing runs before the frame delivers it";
    step();
    EXPECT_FALSE(offMain);
    // Order is compared per thread only, because how the four threads interleave differs from run
    // to run.
    for (int t = 0; t < kThreads; ++t) {
        std::vector<int> expected(kEach);
        for (int i = 0; i < kEach; ++i) expected[i] = i;
        EXPECT_EQ(seen[t], expected) << "each thread's work keeps its order";
    }
}

TEST_F(ServicesSystemTest, TimedWorkRunsByDueTimeOnTheUnscaledClock) {
    install();
    std::vector<std::string> order;
    system().after(0.5, [&] { order.push_back("b"); });
    system().after(0.25, [&] { order.push_back("a"); });
    system().after(0.5, [&] { order.push_back("c"); });  // a tie runs in the order asked
    const auto cancelled = system().after(0.1, [&] { order.push_back("cancelled"); });
    system().cancel(cancelled);
    world->time().setTimeScale(0.0f);  // a paused game still hears from its services
    // Fourteen frames of 1/60 s come to about 0.233 s, short of 0.25. The cancelled work was due
    // at 0.1 s, so an empty order also proves the cancel took effect.
    step(14);
    EXPECT_TRUE(order.empty());
    step();
    EXPECT_EQ(order, (std::vector<std::string>{"a"}));
    // Fifteen more frames make thirty, or 0.5 s, where "b" and "c" fall due together.
    step(15);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(system().pendingTimed(), 0u);
}

TEST_F(ServicesSystemTest, WorkAddedDuringADeliveryWaitsForTheNextFrame) {
    install();
    std::vector<std::string> order;
    // A delay of 0 is due at the next delivery, which runs timed work before posted work. Each
    // kind adds more of itself from inside its own callback, which would loop forever within one
    // frame if a delivery also took the work it gives rise to.
    system().after(0, [&] {
        order.push_back("timed");
        system().after(0, [&] { order.push_back("timed again"); });
        system().post([&] {
            order.push_back("posted");
            system().post([&] { order.push_back("posted again"); });
        });
    });
    step();
    // What was posted from timed work still runs in this delivery; what comes of that waits.
    EXPECT_EQ(order, (std::vector<std::string>{"timed", "posted"}));
    step();
    EXPECT_EQ(order, (std::vector<std::string>{"timed", "posted", "timed again", "posted again"}));
}

TEST_F(ServicesSystemTest, AFailingDeliveryIsLoggedAndTheRestStillRuns) {
    install();
    bool ran = false;
    // The throwing work is posted ahead of the other, so `ran` can only become true if the
    // exception is caught around the single callback and not around the whole delivery.
    system().post([] { throw std::runtime_error("bookkeeping broke"); });
    system().post([&] { ran = true; });
    step();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(log->contains("services: a delivery failed: bookkeeping broke"));
}

}  // namespace
