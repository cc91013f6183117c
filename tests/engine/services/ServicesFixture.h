#pragma once
// A world with the local services installed from a configuration the test
// shapes first, stepped headless at a fixed 1/60 s.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/LocalServices.h"

namespace services_test {

namespace svc = engine::services;

constexpr double kFrame = 1.0 / 60.0;

// A fresh directory per test, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Fast, deterministic defaults: every latency is a whole number of frames.
std::shared_ptr<svc::ServicesConfig> testConfig();

class ServicesTest : public ::testing::Test {
protected:
    ServicesTest();
    ~ServicesTest() override;

    // Builds the world and installs the services; call after shaping `config` and `options`.
    void install();
    void step(int frames = 1);
    void stepSeconds(double seconds);
    // Steps until `done` holds; false if it did not within `maxFrames`.
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 600);

    svc::AdRecord record(int id) const;
    std::vector<std::string> timeline(const std::string& service) const {
        return services.context.journal->timeline(service);
    }

    std::shared_ptr<svc::ServicesConfig> config = testConfig();
    svc::LocalServicesOptions options;
    std::shared_ptr<svc::RecordingLauncher> launcher = std::make_shared<svc::RecordingLauncher>();
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    TempDir dir;
    std::unique_ptr<engine::World> world;
    svc::LocalServices services;

private:
    std::unique_ptr<engine::ScopedLogSink> m_logScope;
};

}  // namespace services_test
