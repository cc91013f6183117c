// Every line of the log file and of --print-log tells the frame and the game
// time it was written at, and then the line's text exactly as it was written.

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/Application.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace fs = std::filesystem;

namespace {

// Writes one line on the frame it is told to.
class FrameLogger : public engine::Component {
public:
    // Read on each update, so the test can set it after addComponent() as long as the world has
    // not yet passed that frame.
    std::uint64_t onFrame = 0;
    void onUpdate() override {
        // The double space and the spelling are part of the check: the text must come through the
        // log unchanged.
        if (world().time().frameCount() == onFrame) engine::Log::info("Remaning Enemies  2");
    }
};

TEST(LogStamps, ARecordCarriesTheFrameAndGameTimeItWasWrittenIn) {
    auto log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope(log);
    engine::World world;
    world.time().setTimeScale(0.5f);
    world.createObject("Logger").addComponent<FrameLogger>().onFrame = 6;
    // Runs on past frame 6, so a stamp taken when the records are read would show frame 10 and 0.5
    // s instead of frame 6 and 0.3 s.
    for (int i = 0; i < 10; ++i) world.step(0.1);
    const auto records = log->records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].frame, 6u);
    EXPECT_NEAR(records[0].time, 0.3, 1e-9) << "six frames of 0.1 s at half speed";
    EXPECT_EQ(records[0].message, "Remaning Enemies  2");
    EXPECT_EQ(engine::stampedLine(records[0]), "[frame 6 at 0.300 s] [info] Remaning Enemies  2");
}

// The path is the same on each run, so it is emptied first; an old log left there could satisfy or
// spoil the checks. Each test passes its own name to keep their folders apart.
fs::path scratch(const char* name) {
    const fs::path dir = fs::temp_directory_path() / ("velmorra_logstamp_" + std::string(name));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Returns the whole matching lines in order, without their line ends, so comparing the result with
// a one-element vector checks both the text and that it occurs once.
std::vector<std::string> linesHolding(const std::string& text, const std::string& fragment) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(fragment) != std::string::npos) out.push_back(line);
    return out;
}

TEST(LogStamps, TheLogFileAndPrintLogStampEveryLine) {
    const fs::path dir = scratch("run");
    const fs::path script = dir / "stamps.vms";
    // 30 frames of 1/60 s, then the harness's own line; then 15 more at double speed, and another.
    std::ofstream(script) << "wait 0.5\ntime-scale 2\nwait 0.25\ntime-scale 1\n";
    ::testing::internal::CaptureStdout();
    // Runs the application inside the test process, which is why its standard output can be
    // captured here. The log file is opened after the call has returned.
    const int status = app::run({"--headless", "--scene", "HarnessObserve", "--asset-root", VELMORRA_TEST_FIXTURES,
                                 "--data-dir", (dir / "data").string(), "--script", script.string(), "--print-log"});
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0) << printed;

    std::ifstream file(dir / "data" / "velmorra.log");
    std::stringstream written;
    written << file.rdbuf();
    for (const std::string& text : {printed, written.str()}) {
        EXPECT_EQ(linesHolding(text, "time scale set to 2"),
                  std::vector<std::string>{
                      "[frame 30 at 0.500 s] [info] harness: time scale set to 2 by the script (a test facility)"})
            << text;
        // 0.5 s from the first 30 frames plus 15 frames of 1/60 s at double speed, another 0.5 s,
        // gives frame 45 at 1.000 s.
        EXPECT_EQ(linesHolding(text, "time scale set to 1"),
                  std::vector<std::string>{
                      "[frame 45 at 1.000 s] [info] harness: time scale set to 1 by the script (a test facility)"})
            << text;
        // Lines written while the scene loaded come before any frame.
        const auto services = linesHolding(text, "services: local services installed");
        ASSERT_EQ(services.size(), 1u) << text;
        // rfind with position 0 tests only the start of the line, so the stamp must come first and
        // not merely appear somewhere.
        EXPECT_EQ(services[0].rfind("[frame 0 at 0.000 s] [debug] services: ", 0), 0u) << services[0];
    }
}

TEST(LogStamps, TheLogFileKeepsAMessagePastANulByte) {
    const fs::path dir = scratch("nul");
    // Joined from pieces because a single literal converted to std::string would stop at the NUL;
    // this one holds 6 + 1 + 5 = 12 characters.
    const std::string message = std::string("before") + '\0' + "after";
    {
        // The inner block destroys the sink, which closes the file before it is read back.
        engine::FileLogSink sink((dir / "velmorra.log").string());
        ASSERT_TRUE(sink.isOpen());
        sink.write({engine::LogLevel::Warning, message, 3, 0.05});
    }
    // Binary mode keeps the bytes as they are on disk, with no translation of line ends.
    std::ifstream file(dir / "velmorra.log", std::ios::binary);
    std::stringstream written;
    written << file.rdbuf();
    EXPECT_EQ(written.str(), "[frame 3 at 0.050 s] [warning] " + message + "\n");
}

}  // namespace
