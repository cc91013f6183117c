// The command line and the harness script: parsing, checks and their messages.

#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/Harness.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"

namespace {

// Reads one full command line into options, then checks that each bad one is refused with a
// message naming the problem.
TEST(CommandLine, ParsesFlagsAndRefusesBadOnes) {
    auto ok = app::parseCommandLine({"--headless", "--scene", "MainMenu", "--frames", "10", "--frame-time", "0.02",
                                     "--set", "Level=3", "--set", "MusicVolume=0.7", "--print-settings"});
    ASSERT_TRUE(ok.error.empty()) << ok.error;
    EXPECT_EQ(ok.options.scene, "MainMenu");
    EXPECT_EQ(ok.options.frames, 10u);
    EXPECT_DOUBLE_EQ(ok.options.frameTime, 0.02);
    ASSERT_EQ(ok.options.settings.size(), 2u);
    // std::get throws when the variant holds the other type, so these two lines check the type as
    // well as the value: "3" must be stored as an int and "0.7" as a float. They also show that
    // repeated --set options are kept in the order given.
    EXPECT_EQ(std::get<int>(ok.options.settings[0].value), 3);
    EXPECT_FLOAT_EQ(std::get<float>(ok.options.settings[1].value), 0.7f);

    struct Bad {
        std::vector<std::string> args;
        const char* message;
    };
    // Several rows sit just outside a limit: level 15 where 14 is the last, and frame time 0 below
    // 0.0001. "--mode 2" comes with a level, so the complaint is about its value and not about a
    // missing partner, which the last row covers.
    const Bad bad[] = {
        {{"--headless"}, "needs --seconds, --frames or --script"},
        {{"--frames", "ten"}, "--frames needs a whole number"},
        {{"--seconds", "-1"}, "--seconds needs a number of seconds"},
        {{"--frame-time", "0"}, "--frame-time needs seconds from 0.0001 to 1"},
        {{"--set", "Level"}, "--set needs KEY=VALUE"},
        {{"--set", "Level=three"}, "must be an integer or a float"},
        {{"--set", "=3"}, "--set needs KEY=VALUE"},
        {{"--scene"}, "--scene needs a scene name"},
        {{"--fly"}, "unknown option --fly"},
        {{"check", "--fast"}, "check: unknown option --fast"},
        {{"--mode", "2", "--level", "0"}, "--mode needs 0 (police) or 1 (family)"},
        {{"--mode", "0", "--level", "15"}, "--level needs a level index from 0 to 14"},
        {{"--mode", "1"}, "--mode and --level go together"},
    };
    for (const Bad& b : bad) {
        auto parsed = app::parseCommandLine(b.args);
        // Looks for a part of the error, so the parser may add words around it. An empty error
        // fails too, since the text is not found in it. Each row needs at least one argument,
        // because args[0] is printed.
        EXPECT_NE(parsed.error.find(b.message), std::string::npos) << b.args[0] << " gave: " << parsed.error;
    }
}

// Headless runs normally need an end, but help and version are exempt. Both orders of --headless
// and --version are tried, so the parser cannot refuse as soon as it meets --headless; it has to
// know the other options first.
TEST(CommandLine, HeadlessNeedsNoEndWhenItOnlyPrintsHelpOrTheVersion) {
    struct Case {
        std::vector<std::string> args;
        bool help, version;
    };
    const Case cases[] = {
        {{"--headless", "--version"}, false, true},
        {{"--version", "--headless"}, false, true},
        {{"--headless", "--help"}, true, false},
    };
    for (const Case& c : cases) {
        auto parsed = app::parseCommandLine(c.args);
        EXPECT_TRUE(parsed.error.empty()) << c.args[0] << " " << c.args[1] << " gave: " << parsed.error;
        EXPECT_TRUE(parsed.options.headless);
        EXPECT_EQ(parsed.options.help, c.help);
        EXPECT_EQ(parsed.options.version, c.version);
    }
}

TEST(CommandLine, SettingValuesAreIntegersOrFloats) {
    EXPECT_EQ(std::get<int>(*app::parseSettingValue("-12")), -12);
    EXPECT_FLOAT_EQ(std::get<float>(*app::parseSettingValue("1e-3")), 0.001f);
    EXPECT_FLOAT_EQ(std::get<float>(*app::parseSettingValue("2.0")), 2.0f);
    // "99999999999" does not fit a 32-bit int and is refused rather than turned into a float.
    // "nan" and "inf" are refused although the standard float parsers accept them, and "3x" shows
    // that the whole text must be used up.
    for (const char* bad : {"", "3x", "0x10", "99999999999", "nan", "inf", "1.5.2"})
        EXPECT_FALSE(app::parseSettingValue(bad)) << bad;
}

TEST(HarnessScript, BadLinesNameTheFileAndTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"wait 1\nfly away\n", "level.vms:2: unknown command \"fly\""},
        {"# comment\n\nwait soon\n", "level.vms:3: usage: wait SECONDS"},
        {"axis Horizontal 2\n", "level.vms:1: axis values lie between -1 and 1"},
        {"button Sprint sideways\n", "level.vms:1: usage: button NAME down|up"},
        {"expect-setting Level === 3\n", "level.vms:1: the operator must be one of"},
        {"expect-setting Level == three\n", "level.vms:1: the value must be an integer or a float"},
        {"expect-active Canvas maybe\n", "level.vms:1: usage: expect-active PATH true|false"},
        {"expect-log\n", "level.vms:1: usage: expect-log TEXT"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(app::Script::parse(c.text, "level.vms", error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << "wanted " << c.error << " got " << error;
    }
}

// Runs a script against a world until it ends; returns the failures printed.
int runScript(engine::World& world, const engine::CaptureLogSink& log, const std::string& text) {
    std::string error;
    auto script = app::Script::parse(text, "test.vms", error);
    EXPECT_TRUE(script) << error;
    app::Harness harness(world, log, std::move(*script));
    // 1000 frames of 1/60 s allow about 16 s of script time; the longest wait here is 0.5 s, or 30
    // frames. Advancing before stepping lets a script without waits run its checks on the world
    // just as the test prepared it.
    for (int frame = 0; frame < 1000; ++frame) {
        harness.advance();
        if (harness.finished()) break;
        world.step(1.0 / 60.0);
    }
    EXPECT_TRUE(harness.finished());
    return harness.failures();
}

TEST(HarnessScript, ChecksPassAndFailOnWhatTheGameDid) {
    auto log = std::make_shared<engine::CaptureLogSink>();
    // Must be in place before the debug line below is written, or expect-log would have nothing to
    // find.
    engine::ScopedLogSink scope(log);
    engine::World world;
    world.createObject("Canvas").setActive(false);
    world.settings().setInt("Level", 4);
    world.settings().setFloat("MusicVolume", 0.7f);
    engine::Log::debug("Consent Done");

    // "Coins" was never set and still equals 0, so a missing setting reads as zero in a check.
    EXPECT_EQ(runScript(world, *log,
                        "expect-setting Level == 4\nexpect-setting Level > 3\nexpect-setting MusicVolume == 0.7\n"
                        "expect-setting Coins == 0\nexpect-log Consent Done\nexpect-active Canvas false\n"
                        "expect-scene MainScene\n"),
              1)
        << "only the scene check fails (no scene was loaded)";
    // All three lines are counted, so a failed check does not stop the script. "expect-log
    // Consent" fails although "Consent Done" was logged, because a part of the message is not
    // enough.
    EXPECT_EQ(runScript(world, *log, "expect-setting Level != 4\nexpect-log Consent\nexpect-active Nowhere true\n"), 3);
}

TEST(HarnessScript, WaitsUseFrameTimeSoAPausedGameCanBeScripted) {
    auto log = std::make_shared<engine::CaptureLogSink>();
    engine::World world;
    // A scale of 0 stops the game clock while the unscaled clock runs on; a wait counted in game
    // time would never end.
    world.time().setTimeScale(0.0f);
    EXPECT_EQ(runScript(world, *log, "wait 0.5\n"), 0);
    // 0.5 s is 30 frames of 1/60 s. One frame more or less would be off by about 0.017 s, far
    // beyond the tolerance, so this also checks that the wait ends on the exact frame.
    EXPECT_NEAR(world.time().unscaledTime(), 0.5, 1e-9);
    EXPECT_EQ(world.time().time(), 0.0);
}

TEST(HarnessScript, InputGoesThroughTheInputLayer) {
    auto log = std::make_shared<engine::CaptureLogSink>();
    engine::World world;
    std::string error;
    // The closing wait lasts about six frames, so the script is still running when the test looks
    // at the input after one frame.
    auto script = app::Script::parse("axis Vertical 0.5\nbutton Jump down\nkey N down\nwait 0.1\n", "t.vms", error);
    app::Harness harness(world, *log, std::move(*script));
    // One call carries out the commands up to the wait, so the axis, the button and the key are
    // all set before the single step below.
    harness.advance();
    world.step(1.0 / 60.0);
    EXPECT_FLOAT_EQ(world.input().axis("Vertical"), 0.5f);
    EXPECT_TRUE(world.input().buttonDown("Jump"));
    EXPECT_TRUE(world.input().keyDown("N"));
}

}  // namespace
