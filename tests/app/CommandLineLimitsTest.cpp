// Command-line values at the edges: what is a valid value is taken as given,
// what would hang or silently change the run is refused with a reason.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/CommandLine.h"
#include "app/RunSetup.h"

namespace fs = std::filesystem;

namespace {

TEST(CommandLineLimits, FrameTimeIsBoundedBelowSoARunAlwaysEnds) {
    struct Case {
        const char* value;
        bool accepted;
    };
    for (const Case c : {Case{"1e-300", false}, Case{"0.00005", false}, Case{"0", false}, Case{"-0.1", false},
                         Case{"0.0001", true}, Case{"0.0166", true}, Case{"1", true}, Case{"1.5", false}}) {
        const auto parsed = app::parseCommandLine({"--headless", "--seconds", "1", "--frame-time", c.value});
        EXPECT_EQ(parsed.error.empty(), c.accepted) << c.value << ": " << parsed.error;
        if (c.accepted) EXPECT_EQ(parsed.options.frameTime, std::strtod(c.value, nullptr));
        else EXPECT_NE(parsed.error.find("--frame-time needs seconds from 0.0001 to 1"), std::string::npos);
    }
}

TEST(CommandLineLimits, EveryFiniteFloatIsAValueAndNothingIsRoundedAway) {
    const float denormal = std::get<float>(*app::parseSettingValue("1e-40"));
    EXPECT_EQ(std::fpclassify(denormal), FP_SUBNORMAL);
    EXPECT_FLOAT_EQ(denormal, 1e-40f);
    EXPECT_EQ(std::get<float>(*app::parseSettingValue("1.4e-45")), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(std::get<float>(*app::parseSettingValue("-0.0")), 0.0f);
    EXPECT_EQ(std::get<float>(*app::parseSettingValue("3.4e38")), 3.4e38f);
    // Too small to be anything but zero, or too large for a float: refused, not rounded.
    for (const char* bad : {"1e-50", "1e39", "-1e39"}) EXPECT_FALSE(app::parseSettingValue(bad)) << bad;
}

TEST(CommandLineLimits, AScriptMustBeAFile) {
    const fs::path dir = fs::temp_directory_path() / ("velmorra-script-dir-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path fifo = dir / "fifo.vms";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const fs::path& path : {dir, fifo}) {
        app::Options options;
        options.script = path;
        std::optional<app::Script> script;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(app::loadScript(options, script)) << path;  // a FIFO would block here if it were opened
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(path.string()), std::string::npos) << said;
        EXPECT_FALSE(script.has_value());
    }
    fs::remove_all(dir);
}

TEST(CommandLineLimits, WithoutHomeTheDataFolderIsTheAccountsNeverTheWorkingDirectory) {
    const char* names[] = {"VELMORRA_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i) {
        if (const char* v = std::getenv(names[i])) saved[i] = v;
        ::unsetenv(names[i]);
    }
    const fs::path dir = app::resolveDataDir(app::Options{});
    for (int i = 0; i < 3; ++i)
        if (saved[i]) ::setenv(names[i], saved[i]->c_str(), 1);
    // The test account has a home directory in the password database.
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(dir.is_absolute()) << dir;
    EXPECT_EQ(dir.filename(), "velmorra");
    EXPECT_NE(dir, fs::current_path() / "velmorra-data");
}

}  // namespace
