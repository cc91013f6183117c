// Analytics: the dependency check on a worker thread with its answer on the
// main thread, and events written to the log and to analytics.jsonl.

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "ServicesFixture.h"

using namespace services_test;

namespace {

class ServicesAnalytics : public ServicesTest {};

// The parameter is the status put into the configuration, which the callback must then report
// unchanged.
class ServicesDependencyCheck : public ServicesAnalytics, public ::testing::WithParamInterface<svc::DependencyStatus> {};

TEST_P(ServicesDependencyCheck, RunsOnAWorkerAndAnswersOnTheMainThread) {
    // Set before install, so the services are set up with this status already in place.
    config->analytics.dependencyStatus = GetParam();
    install();
    const auto mainThread = std::this_thread::get_id();
    int answers = 0;
    std::thread::id answeredOn;
    // Starts at a status that none of the cases uses, so a match at the end can only come from the
    // callback.
    svc::DependencyStatus seen = svc::DependencyStatus::UnavailableOther;
    bool duringStep = false;
    bool stepping = false;
    // The callback writes to locals by reference without a lock. That works because it runs on the
    // main thread, inside the step below, while those locals still exist.
    services.analytics->checkAndFixDependenciesAsync([&](svc::DependencyStatus s) {
        ++answers;
        seen = s;
        answeredOn = std::this_thread::get_id();
        duringStep = stepping;
    });
    services.analytics->waitForDependencyChecks();  // the worker has posted its answer; nobody has run it yet
    EXPECT_EQ(answers, 0);
    // Raised only around the step, so the callback can record whether it ran within the frame or
    // at some other moment.
    stepping = true;
    step();
    stepping = false;
    ASSERT_EQ(answers, 1);
    EXPECT_EQ(answeredOn, mainThread);
    EXPECT_TRUE(duringStep) << "delivered inside the frame loop";
    EXPECT_EQ(seen, GetParam());
    EXPECT_TRUE(services.context.journal->hasEvent(
        "analytics", std::string("onDependencyCheckComplete ") + svc::dependencyStatusName(GetParam()) + " from a worker"));
}

INSTANTIATE_TEST_SUITE_P(Local, ServicesDependencyCheck,
                         ::testing::Values(svc::DependencyStatus::Available, svc::DependencyStatus::UnavailableMissing,
                                           svc::DependencyStatus::UnavailableUpdating),
                         [](const auto& p) {
                             std::string n = svc::dependencyStatusName(p.param);
                             // Test names may hold only letters, digits and underscores, so the
                             // hyphens in the status names are dropped.
                             n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                             return n;
                         });

// However the worker is scheduled, the answer comes at the first delivery after the request, so the
// frames of what the game does with it (and its log) repeat from run to run.
TEST_F(ServicesAnalytics, TheAnswerComesInTheFrameOfTheFirstDeliveryEveryTime) {
    install();
    int answers = 0;
    int nested = 0;
    // Repeats the request many times to give thread scheduling a chance to vary. There is no wait
    // before the step, so the step itself has to deliver the answer however late the worker is.
    for (int i = 0; i < 200; ++i) {
        services.analytics->checkAndFixDependenciesAsync([&](svc::DependencyStatus) { ++answers; });
        step();
        ASSERT_EQ(answers, i + 1) << "request " << i << " was not answered in the frame it was made";
    }
    // Asked from inside a delivery: answered at the next one, never in the same.
    services.analytics->checkAndFixDependenciesAsync([&](svc::DependencyStatus) {
        services.analytics->checkAndFixDependenciesAsync([&](svc::DependencyStatus) { ++nested; });
    });
    step();
    EXPECT_EQ(nested, 0);
    step();
    EXPECT_EQ(nested, 1);
}

// The app comes into being on the first call to defaultInstance, not at install. The second call
// must return the same object and log nothing more.
TEST_F(ServicesAnalytics, TheDefaultInstanceIsCreatedOnce) {
    install();
    EXPECT_FALSE(services.analytics->appCreated());
    auto& a = services.analytics->defaultInstance();
    auto& b = services.analytics->defaultInstance();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.name(), "[DEFAULT]");
    EXPECT_EQ(log->count("analytics: the default app is up"), 1u);
}

// Reads one JSON value per line. A malformed line throws and fails the test, and a file that
// cannot be opened gives an empty list, which the callers' size checks catch.
std::vector<nlohmann::json> readLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST_F(ServicesAnalytics, EventsGoToTheLogAndTheEventsFileInOrder) {
    install();
    // Three steps put the first event in frame 3, and two more put the second in frame 5, at an
    // unscaled time of 5 × kFrame.
    step(3);
    services.analytics->logEvent("Mode1LevelStart3");
    step(2);
    services.analytics->logEvent("Mode2LevelEnd14");
    // Each name breaks a different rule: empty, a leading digit, a space, a hyphen, and 41
    // characters in length.
    for (const std::string& bad : std::vector<std::string>{"", "3Levels", "Mode 1", "Level-End", std::string(41, 'a')})
        services.analytics->logEvent(bad);

    EXPECT_TRUE(log->contains("analytics: event Mode1LevelStart3"));
    EXPECT_TRUE(log->contains("analytics: event Mode2LevelEnd14"));
    EXPECT_EQ(services.analytics->events(), (std::vector<std::string>{"Mode1LevelStart3", "Mode2LevelEnd14"}));
    EXPECT_TRUE(log->containsText("analytics: the event name \"Mode 1\" is refused"));

    const auto lines = readLines(dir.path() / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 2u) << "refused names are not written";
    EXPECT_EQ(lines[0]["name"], "Mode1LevelStart3");
    EXPECT_EQ(lines[1]["name"], "Mode2LevelEnd14");
    EXPECT_EQ(lines[0]["frame"], 3);
    EXPECT_EQ(lines[1]["frame"], 5);
    EXPECT_NEAR(lines[1]["unscaledTime"].get<double>(), 5 * kFrame, 1e-9);
    // An ISO 8601 UTC time with milliseconds: 2026-05-01T09:30:12.345Z
    const std::string time = lines[0]["time"];
    // 10 characters of date, the T, 8 of time, the point, 3 digits and the Z make 24, which puts
    // the T at index 10 and the point at index 19.
    ASSERT_EQ(time.size(), 24u) << time;
    EXPECT_EQ(time[10], 'T');
    EXPECT_EQ(time[19], '.');
    EXPECT_EQ(time.back(), 'Z');
    // With a fixed width and the largest unit first, comparing the strings also compares the
    // times. Equal stamps are allowed, as both events may fall in one millisecond.
    EXPECT_LE(lines[0]["time"].get<std::string>(), lines[1]["time"].get<std::string>());
}

TEST_F(ServicesAnalytics, EventsAreAppendedAcrossRuns) {
    install();
    services.analytics->logEvent("First");
    // Drops the first set of services before the second is installed, which stands for ending one
    // run and starting another in the same directory. Opening the file afresh must keep the line
    // already there.
    services = {};
    install();
    services.analytics->logEvent("Second");
    services = {};
    const auto lines = readLines(dir.path() / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "First");
    EXPECT_EQ(lines[1]["name"], "Second");
}

}  // namespace
