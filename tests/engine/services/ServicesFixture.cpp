/*
 * Gives each services test a temporary directory, a configuration with short fixed delays, and a
 * world it steps by hand. A test adjusts config and options first, then calls install(), which
 * builds the world and the services in it. After that, time moves on only through the step
 * functions, so delays are counted in frames and not in real waiting.
 */
#include "ServicesFixture.h"

#include <atomic>
#include <unistd.h>

namespace services_test {

TempDir::TempDir() {
    // The process id separates test programs running at once, and the counter separates fixtures
    // within one, as in velmorra-services-4711-0 and then -1.
    static std::atomic<int> counter{0};
    m_path = std::filesystem::temp_directory_path() /
             ("velmorra-services-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A process id can be reused, so an earlier run may have left a directory of this name.
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form doesn't throw on a file system error; an exception leaving a destructor
    // would end the program.
    std::filesystem::remove_all(m_path, ec);
}

std::shared_ptr<svc::ServicesConfig> testConfig() {
    auto c = std::make_shared<svc::ServicesConfig>();
    // Longer than the 1.5-second videos below, so an ad left alone plays to its end before it is
    // closed.
    c->headless.closeAdsAfterSeconds = 2.0;
    c->headless.answerConsentAfterSeconds = 1.0;
    c->mainNetwork.initLatency = 0.1;
    for (auto f : {svc::AdFormat::Banner, svc::AdFormat::Interstitial, svc::AdFormat::Rewarded,
                   svc::AdFormat::RewardedInterstitial, svc::AdFormat::AppOpen}) {
        c->mainNetwork.testUnits[f] = std::string("test/") + svc::adFormatName(f);
        auto& b = c->mainNetwork.formats[f];
        b.latency = 0.5;
        b.videoSeconds = 1.5;
    }
    c->consent.latency = 0.25;
    c->secondNetwork.gameId = "1234567";
    c->secondNetwork.initLatency = 0.25;
    c->secondNetwork.video.latency = 0.5;
    c->secondNetwork.video.videoSeconds = 1.5;
    c->device.storeWebBase = "https://store.example.com/apps/";
    return c;
}

ServicesTest::ServicesTest() : m_logScope(std::make_unique<engine::ScopedLogSink>(log)) {
    options.dataDir = dir.path();
    options.launcher = launcher;
}

// The services go before the world they were installed in, and the log sink goes last so that it
// still catches messages from both.
ServicesTest::~ServicesTest() {
    services = {};
    world.reset();
    m_logScope.reset();
}

void ServicesTest::install() {
    world = std::make_unique<engine::World>();
    services = svc::installLocalServices(*world, config, options);
}

void ServicesTest::step(int frames) {
    for (int i = 0; i < frames; ++i) world->step(kFrame);
}

void ServicesTest::stepSeconds(double seconds) {
    // The small margin stops rounding in the summed frame times from costing an extra frame.
    const double end = world->time().unscaledTime() + seconds - 1e-9;
    while (world->time().unscaledTime() < end) world->step(kFrame);
}

bool ServicesTest::stepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        world->step(kFrame);
    }
    // Checks once more, as the last frame stepped may be the one that met the condition.
    return done();
}

// Returns a copy, or a default record when the id is unknown.
svc::AdRecord ServicesTest::record(int id) const {
    const svc::AdRecord* r = services.context.screen->find(id);
    return r ? *r : svc::AdRecord{};
}

}  // namespace services_test
