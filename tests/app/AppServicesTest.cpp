// The app's installation of the services: which configuration it reads and
// what the command line changes.

#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/Services.h"
#include "engine/assets/AssetRegistry.h"
#include "engine/services/ServicesFixture.h"  // tests/engine/services

using namespace services_test;

namespace {

// Gives each test a fresh world, a folder of its own and a sink that records the log. Members are
// destroyed in reverse order, so the sink's scope ends first and the folder outlives the world
// whose services were given its path.
class ServicesApp : public ::testing::Test {
protected:
    void SetUp() override { m_scope = std::make_unique<engine::ScopedLogSink>(log); }
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    TempDir dir;
    engine::World world;

private:
    std::unique_ptr<engine::ScopedLogSink> m_scope;
};

TEST_F(ServicesApp, TheShippedConfigurationIsInstalledAndOfflineWins) {
    app::Options options;
    options.headless = true;
    options.offline = true;
    app::installServices(world, options, dir.path());
    // Fatal on failure, because the configuration is dereferenced below.
    ASSERT_NE(world.service<svc::ServicesConfig>(), nullptr);
    // Only records at error level fail the test, and the message is printed to show which one it
    // was.
    for (const auto& r : log->records()) EXPECT_NE(r.level, engine::LogLevel::Error) << r.message;
    EXPECT_TRUE(log->containsText("services: local services installed (headless, network none"));
    const auto& config = *world.service<svc::ServicesConfig>();
    EXPECT_FALSE(config.testUnit(svc::AdFormat::Rewarded).empty());
    EXPECT_FALSE(config.secondNetwork.gameId.empty());
    // Each entry is already reduced to a bool, so a failure here tells that a service is absent
    // but not which one.
    for (bool installed : {world.service<svc::MainAdNetwork>() != nullptr, world.service<svc::ConsentFacility>() != nullptr,
                           world.service<svc::SecondAdNetwork>() != nullptr, world.service<svc::AnalyticsService>() != nullptr,
                           world.service<svc::DeviceServices>() != nullptr, world.service<svc::AdScreen>() != nullptr,
                           world.service<svc::ServiceJournal>() != nullptr})
        EXPECT_TRUE(installed);
    EXPECT_EQ(world.service<svc::DeviceServices>()->internetReachability(), svc::NetworkReachability::NotReachable);
    // The consent store has to land in the data folder passed to installServices.
    EXPECT_EQ(world.service<svc::LocalConsentFacility>()->storeFile(), dir.path() / "consent.json");
}

TEST_F(ServicesApp, AnAssetRootMayBringItsOwnConfiguration) {
    const auto root = std::filesystem::path(VELMORRA_TEST_FIXTURES) / "services" / "root";
    // The root must be added before the lookup, since the configuration is searched for through
    // the world's asset roots.
    world.assets().addRootFront(root);
    app::Options options;
    EXPECT_EQ(app::servicesConfigFile(world, options), root / "config" / "services.json");
    app::installServices(world, options, dir.path());
    const auto& config = *world.service<svc::ServicesConfig>();
    EXPECT_EQ(config.consent.region, svc::ConsentRegion::NotRequired);
    EXPECT_EQ(config.secondNetwork.gameId, "7654321");
    // The offline option is left unset here, so the reachability from the configuration stands,
    // unlike in the test above.
    EXPECT_EQ(world.service<svc::DeviceServices>()->internetReachability(),
              svc::NetworkReachability::ReachableViaCarrierDataNetwork);
}

TEST_F(ServicesApp, ABadConfigurationIsAnErrorAndTheServicesStillRun) {
    app::Options options;
    options.servicesConfig = std::filesystem::path(VELMORRA_TEST_FIXTURES) / "services" / "not-json.json";
    // The unreadable file is named explicitly through the options. Installation must log the
    // problem and carry on, leaving a configuration object in the world that has no test unit ids.
    app::installServices(world, options, dir.path());
    EXPECT_TRUE(log->containsText("not-json.json: not valid JSON"));
    EXPECT_TRUE(log->containsText("the local services run on their defaults, without test unit ids"));
    ASSERT_NE(world.service<svc::MainAdNetwork>(), nullptr);
    EXPECT_TRUE(world.service<svc::ServicesConfig>()->testUnit(svc::AdFormat::Banner).empty());
}

}  // namespace
