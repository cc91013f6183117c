// The harness's observing checks (labels, fills, fades, interactability,
// placement, destruction, components, log counts), the time-scale facility,
// wait-until, and the shared readers of script words that all commands use.

#include <gtest/gtest.h>

#include "app/Harness.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

// Short scripts are run against a loaded scene, and their failure messages, frame counts and
// effects on the world are compared with exact expectations. A run advances the harness before
// each world step, so a script that never has to wait ends with no frame passed. Each run builds a
// new harness on the same world, which lets a test change the scene between runs and see the
// change carried over. The parsing tests need no scene: they check which scripts are refused as
// they are read, and how words, quotes, options and numbers are taken apart.
constexpr double kFrame = 1.0 / 60.0;

struct ScriptRun {
    int failures = 0;
    bool finished = false;
    int frames = 0;  // frames stepped before the script ended
    std::vector<std::string> messages;
    // Puts one message on each line, for printing beside a failed expectation.
    std::string all() const {
        std::string out;
        for (const auto& m : messages) out += m + "\n";
        return out;
    }
};

struct ObserveScene : ::testing::Test {
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope{log};
    engine::World world;

    void SetUp() override {
        world.assets().addRootFront(VELMORRA_TEST_FIXTURES);
        ASSERT_TRUE(world.loadSceneNow("HarnessObserve"));
        // Written after scope has installed the capturing sink, so the line is in the log the
        // harness searches. The expect-no-log case relies on finding it exactly once.
        engine::Log::debug("Consent Done");  // a line the game has written once
    }

    // Runs the script as `velmorra --headless --script` does: commands, then a frame, until it ends.
    ScriptRun run(const std::string& text, int frameLimit = 2000) {
        ScriptRun result;
        std::string error;
        auto script = app::Script::parse(text, "observe.vms", error);
        EXPECT_TRUE(script) << error;
        // The caller then gets zero failures and finished false, but the expectation above has
        // already failed the test.
        if (!script) return result;
        app::Harness harness(world, *log, std::move(*script));
        ::testing::internal::CaptureStderr();
        // The counter goes up only after a step, because the break comes first: a script that ends
        // in its first advance gives 0. At the limit of 2000 frames, about 33 seconds, finished
        // stays false.
        for (; result.frames < frameLimit; ++result.frames) {
            harness.advance();
            if (harness.finished()) break;
            world.step(kFrame);
        }
        ::testing::internal::GetCapturedStderr();
        result.failures = harness.failures();
        result.finished = harness.finished();
        result.messages = harness.failureMessages();
        return result;
    }

    engine::Object& at(const char* path) {
        engine::Object* o = world.findByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
};

// --- Failures say what was expected and what was found -------------------

struct FailureCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    // A single script line without its newline, which the test adds.
    const char* line;
    // The whole message apart from the file and line prefix. It is compared for equality, so a
    // change of wording or spacing in the harness has to be made here too.
    const char* message;
};

class HarnessObserveFailures : public ObserveScene, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HarnessObserveFailures, SayWhatWasFound) {
    const FailureCase& c = GetParam();
    const auto r = run(std::string(c.line) + "\n");
    // Fatal, because the next line indexes the first message.
    ASSERT_EQ(r.failures, 1) << c.line;
    EXPECT_EQ(r.messages[0], std::string("observe.vms:1: ") + c.message);
}

// Commands that end in a fixed number of arguments find the path by counting back from the end, so
// Canvas/Fill Bar needs no quotes before "> 0.5". expect-text ends in free text, so its path stops
// at the first space unless quoted, and TextUnquotedPath looks for "Canvas/Coin" and gets a hint
// about quoting. The Coins label holds two spaces before 200, which is why TextExact fails with
// one. In Position the marker is at z 4 and expected at 5, so it is 1.00 m away against a limit of
// 0.5.
INSTANTIATE_TEST_SUITE_P(
    Checks, HarnessObserveFailures,
    ::testing::Values(
        FailureCase{"TextExact", "expect-text \"Canvas/Coin Panel/Coins\" Coins: 200",
                    "expected the label on \"Canvas/Coin Panel/Coins\" to read \"Coins: 200\", found \"Coins:  200\""},
        FailureCase{"TextContains", "expect-text \"Canvas/Coin Panel/Coins\" contains 300",
                    "expected the label on \"Canvas/Coin Panel/Coins\" to hold \"300\", found \"Coins:  200\""},
        FailureCase{"TextNoLabel", "expect-text Canvas/Play Play",
                    "expected the label on \"Canvas/Play\" to read \"Play\", found no text label on it"},
        FailureCase{"TextNoObject", "expect-text \"Canvas/Coins\" 200",
                    "expected the label on \"Canvas/Coins\" to read \"200\", found no object at \"Canvas/Coins\""},
        FailureCase{"TextUnquotedPath", "expect-text Canvas/Coin Panel/Coins 200",
                    "expected the label on \"Canvas/Coin\" to read \"Panel/Coins 200\", found no object at "
                    "\"Canvas/Coin\" (a path with spaces is quoted here)"},
        FailureCase{"Fill", "expect-fill Canvas/Fill Bar > 0.5",
                    "expected the fill amount of \"Canvas/Fill Bar\" > 0.5, found 0.25"},
        FailureCase{"FillNoImage", "expect-fill \"Canvas/Coin Panel\" == 1",
                    "expected an image with a fill amount on \"Canvas/Coin Panel\", found no image on it"},
        FailureCase{"AlphaOfGroup", "expect-alpha Canvas/Coin Panel == 1",
                    "expected the canvas group's alpha of \"Canvas/Coin Panel\" == 1, found 0.5"},
        FailureCase{"AlphaOfImage", "expect-alpha Canvas/Play < 0.5", "expected the alpha of \"Canvas/Play\" < 0.5, found 0.8"},
        FailureCase{"AlphaOfNothing", "expect-alpha Writer == 1",
                    "expected a canvas group or a graphic with an alpha on \"Writer\", found neither on it"},
        FailureCase{"InteractableThroughGroup", "expect-interactable \"Canvas/Coin Panel/Buy\" true",
                    "expected \"Canvas/Coin Panel/Buy\" to be interactable, found it not interactable (the canvas group "
                    "on \"Canvas/Coin Panel\" refuses input)"},
        FailureCase{"NotInteractable", "expect-interactable Canvas/Play false",
                    "expected \"Canvas/Play\" to be not interactable, found it interactable"},
        FailureCase{"InteractableNothing", "expect-interactable Writer true",
                    "expected \"Writer\" to be interactable, found neither a button, slider or other element nor a "
                    "canvas group on it"},
        FailureCase{"Position", "expect-position Levels/Police Level 6/Marker 1 3 0 5 within 0.5",
                    "expected \"Levels/Police Level 6/Marker 1\" at (3.00, 0.00, 5.00) within 0.5 m, found it at "
                    "(3.00, 0.00, 4.00), 1.00 m away"},
        FailureCase{"PositionNoObject", "expect-position Levels/Marker 1 0 0 0 within 1",
                    "expected \"Levels/Marker 1\" at (0.00, 0.00, 0.00), found no object at that path"},
        FailureCase{"Rotation", "expect-rotation \"Levels/Police Level 6/Marker 2\" 0 0 0 within 10",
                    "expected \"Levels/Police Level 6/Marker 2\" turned to (0.00, 0.00, 0.00) within 10 degrees, found "
                    "it at (30.00, 0.00, 0.00), 30.00 degrees off"},
        FailureCase{"Gone", "expect-gone Canvas/Hidden",
                    "expected no object at \"Canvas/Hidden\", found one, inactive"},
        FailureCase{"NoLog", "expect-no-log Consent Done", "expected no log line \"Consent Done\", found it once"},
        FailureCase{"LogCount", "expect-log-count never written >= 1",
                    "expected the log line \"never written\" >= 1 times, found it 0 times"},
        FailureCase{"ComponentDisabled", "expect-component Writer SettingWriter enabled",
                    "expected the SettingWriter on \"Writer\" to be enabled, found it disabled"},
        FailureCase{"ComponentMissing", "expect-component Canvas/Play Slider enabled",
                    "expected the Slider on \"Canvas/Play\" to be enabled, found no Slider on it (it has "
                    "RectTransform, Image, Button)"},
        FailureCase{"WaitUntil", "wait-until expect-text \"Canvas/Coin Panel/Coins\" contains 300 timeout 0.5",
                    "waited 0.5 s for expect-text: expected the label on \"Canvas/Coin Panel/Coins\" to hold \"300\", "
                    "found \"Coins:  200\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HarnessObserveScripts, BadArgumentsAreRefusedWhenTheScriptIsRead) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"expect-text\n", "usage: expect-text PATH TEXT"},
        {"expect-text Canvas/Label\n", "usage: expect-text PATH TEXT"},
        {"expect-text \"Canvas/Coin Panel/Coins 200\n", "a quote opened at"},
        {"expect-fill Canvas/Bar 0.5\n", "usage: expect-fill PATH OP VALUE"},
        {"expect-fill Canvas/Bar =~ 0.5\n", "the operator must be one of"},
        {"expect-fill Canvas/Bar == half\n", "usage: expect-fill PATH OP VALUE"},
        {"expect-alpha Canvas/Panel >= \n", "usage: expect-alpha PATH OP VALUE"},
        {"expect-interactable Canvas/Play yes\n", "usage: expect-interactable PATH true|false"},
        {"expect-position Marker 1 2 3\n", "usage: expect-position PATH X Y Z within METRES"},
        {"expect-position Marker 1 2 x within 1\n", "usage: expect-position PATH X Y Z within METRES"},
        {"expect-position Marker 1 2 3 within -1\n", "expect-position: the limit after \"within\" must be a number"},
        {"expect-rotation \"A B\" C 0 90 0 within 1\n", "only the arguments may follow a quoted path"},
        {"expect-rotation Marker 0 90 0 about 1\n", "usage: expect-rotation PATH X Y Z within DEGREES"},
        {"expect-gone\n", "usage: expect-gone PATH"},
        {"expect-no-log\n", "usage: expect-no-log TEXT"},
        {"expect-log-count Consent Done 3\n", "the operator must be one of"},
        {"expect-log-count Consent Done == 1.5\n", "the count must be a whole number"},
        {"expect-log-count Consent Done == -1\n", "the count must be a whole number"},
        {"expect-component Writer SettingWriter on\n", "usage: expect-component PATH TYPE enabled|disabled"},
        {"expect-component Writer NoSuchType enabled\n", "no component type is called \"NoSuchType\""},
        {"time-scale\n", "usage: time-scale VALUE"},
        {"time-scale -1\n", "usage: time-scale VALUE"},
        {"time-scale fast\n", "usage: time-scale VALUE"},
        {"wait-until expect-active Canvas true\n", "usage: wait-until CONDITION timeout SECONDS"},
        {"wait-until expect-active Canvas true timeout 0\n", "the time after \"timeout\" must be a positive number"},
        {"wait-until wait 1 timeout 2\n", "wait-until: \"wait\" is not an expect command"},
        {"wait-until expect-nothing timeout 2\n", "wait-until: unknown command \"expect-nothing\""},
        {"wait-until expect-active Canvas maybe timeout 2\n", "wait-until: usage: expect-active PATH true|false"},
        {"wait-until timeout 2\n", "usage: wait-until CONDITION timeout SECONDS"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(app::Script::parse(text, "bad.vms", error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << text << " gave: " << error;
        // Searching backwards from position 0 can only match at the start, so this checks that the
        // error opens with the file and line.
        EXPECT_EQ(error.rfind("bad.vms:1: ", 0), 0u) << error;
    }
}

// --- Behaviour over time ---------------------------------------------------

TEST_F(ObserveScene, GoneMeansDestroyedNotInactive) {
    EXPECT_EQ(run("expect-gone Canvas/Play\n").failures, 1) << "an active object is there";
    EXPECT_EQ(run("expect-gone Canvas/Hidden\n").failures, 1) << "an inactive object is there too";
    // The object is only queued here, and no frame passes before the next check, which must
    // already count it as gone.
    world.destroy(at("Canvas/Play"));
    EXPECT_EQ(run("expect-gone Canvas/Play\n").failures, 0) << "queued for destruction counts as gone";
    world.step(kFrame);
    // After the step the object is no longer merely queued, and a path that never existed passes
    // in the same way.
    EXPECT_EQ(run("expect-gone Canvas/Play\nexpect-gone Canvas/Nothing Here\n").failures, 0);
}

TEST_F(ObserveScene, TimeScaleStopsGameTimeAndSaysSoInTheLog) {
    // The waits run on unscaled time, or the first would never end at scale 0. Game time gains 0.5
    // × 0 and then 0.5 × 2, which makes 1.0.
    const auto r = run("time-scale 0\nwait 0.5\ntime-scale 2\nwait 0.5\n");
    EXPECT_EQ(r.failures, 0) << r.all();
    EXPECT_NEAR(world.time().time(), 1.0, 1e-6) << "half a second stopped, then half a second at double speed";
    EXPECT_FLOAT_EQ(world.time().timeScale(), 2.0f);
    EXPECT_EQ(log->count("harness: time scale set to 0 by the script (a test facility)"), 1u);
    EXPECT_EQ(log->count("harness: time scale set to 2 by the script (a test facility)"), 1u);
}

TEST_F(ObserveScene, WaitUntilEndsOnTheFrameItsConditionHolds) {
    // The loading bar fills from 0 to 1 in one second of unscaled time; it passes 0.5 half way.
    const auto r = run("time-scale 0\nwait-until expect-fill \"Canvas/Loading Bar\" >= 0.5 timeout 3\n");
    EXPECT_EQ(r.failures, 0) << r.all();
    const float fill = at("Canvas/Loading Bar").getComponent<engine::Image>()->fillAmount();
    EXPECT_GE(fill, 0.5f);
    // One frame adds 1/60 to the bar, so the first value at or past 0.5 is below about 0.517. The
    // bound of 0.525 lets that through, while an overshoot of two whole frames, 0.533, would fail.
    EXPECT_LT(fill, 0.5f + 1.5f / 60.0f) << "no frame passed after it held";
    // Half a second at 60 frames a second is 30 frames, with one either way for rounding in the
    // summed frame times.
    EXPECT_NEAR(r.frames, 30, 1);
}

TEST_F(ObserveScene, WaitUntilThatAlreadyHoldsLetsNoFramePass) {
    const auto r = run("wait-until expect-text \"Canvas/Coin Panel/Coins\" contains 200 timeout 1\n");
    EXPECT_EQ(r.failures, 0) << r.all();
    // The condition is tested in the first advance, before the world is stepped at all.
    EXPECT_EQ(r.frames, 0);
}

TEST_F(ObserveScene, WaitUntilGivesUpAfterItsTimeoutOnFrameTime) {
    // Stopped from outside the script, so the timeout has to be counted on unscaled time to run
    // out at all.
    world.time().setTimeScale(0.0f);
    // The second command passes, so the single failure is the wait's own, and reaching the end of
    // the script shows that a failed wait does not stop it.
    const auto r = run("wait-until expect-log never written timeout 0.5\nexpect-no-error\n");
    ASSERT_EQ(r.failures, 1) << r.all();
    EXPECT_EQ(r.messages[0], "observe.vms:1: waited 0.5 s for expect-log: expected a log line \"never written\", found none");
    EXPECT_NEAR(world.time().unscaledTime(), 0.5, kFrame) << "the timeout runs while the game is stopped";
    EXPECT_TRUE(r.finished) << "the script goes on after a failed wait";
}

TEST_F(ObserveScene, LabelsAreReadAsTheyAreNow) {
    at("Canvas/Coin Panel/Coins").getComponent<engine::Text>()->setText("Coins: 400");
    const auto r = run("expect-text \"Canvas/Coin Panel/Coins\" Coins: 400\nexpect-text \"Canvas/Coin Panel/Coins\" \"\"\n");
    ASSERT_EQ(r.failures, 1) << r.all();
    EXPECT_NE(r.messages[0].find("observe.vms:2: expected the label on \"Canvas/Coin Panel/Coins\" to read \"\""),
              std::string::npos)
        << "a quoted empty text means an empty label: " << r.messages[0];
}

TEST_F(ObserveScene, LogCountsCountExactLines) {
    engine::Log::info("coin");
    engine::Log::info("coin");
    engine::Log::info("coins: 2");
    // Whole lines are compared, so "coins: 2" adds nothing to the count of "coin", and
    // expect-no-log coins passes although that line begins with the word. The last two words are
    // the operator and the count, which leaves "coins: 2" as the text in the fourth command.
    // Quotes keep the space at the end of "coin ", and so it matches nothing.
    const auto r = run(
        "expect-log-count coin == 2\nexpect-log-count coin >= 1\nexpect-log-count coin != 3\n"
        "expect-log-count coins: 2 == 1\nexpect-log-count \"coin \" == 0\nexpect-no-log coins\n");
    EXPECT_EQ(r.failures, 0) << r.all();
}

TEST_F(ObserveScene, RotationsCompareAsRotations) {
    // Marker 1 is turned 90 degrees about Y; these all write that rotation.
    const auto r = run(
        "expect-rotation \"Levels/Police Level 6/Marker 1\" 0 -270 0 within 0.01\n"
        "expect-rotation \"Levels/Police Level 6/Marker 1\" 180 -90 180 within 0.01\n"
        "expect-rotation \"Levels/Police Level 6/Marker 1\" 0 95 0 within 5.01\n"
        "expect-rotation \"Levels/Police Level 6/Marker 1\" 0 96 0 within 5\n");
    // The turn of 95 degrees is 5 off and inside its limit of 5.01, while 96 is 6 off against a
    // limit of 5, so only the fourth line may fail. Comparing the three angles one by one would
    // wrongly refuse the first two lines as well.
    ASSERT_EQ(r.failures, 1) << r.all();
    EXPECT_NE(r.messages[0].find("observe.vms:4: "), std::string::npos) << r.messages[0];
    EXPECT_NE(r.messages[0].find("6.00 degrees off"), std::string::npos) << r.messages[0];
}

TEST_F(ObserveScene, ComponentsAreJudgedByTheirOwnFlag) {
    // An inactive object must still be found by its path, and its own state must not be mixed with
    // that of the component.
    at("Writer").setActive(false);
    EXPECT_EQ(run("expect-component Writer SettingWriter disabled\n").failures, 0);
    // The lookup by base type has to land on SettingWriter. If it returned another component,
    // SettingWriter would stay disabled and the next check would fail.
    at("Writer").getComponent<engine::Component>()->setEnabled(true);
    EXPECT_EQ(run("expect-component Writer SettingWriter enabled\n").failures, 0)
        << "enabled on an inactive object is still enabled";
}

// --- The shared readers ----------------------------------------------------

TEST(HarnessWords, SubjectsAndTheirArguments) {
    struct Case {
        const char* line;
        // How many words at the end of the line are arguments and not part of the subject.
        std::size_t trailing;
        // Empty when the line is refused, which differs from an empty string: a quoted empty path
        // is a valid subject of no characters.
        std::optional<std::string> subject;
    };
    // The subject is what lies between the command and the trailing words, cut from the line as
    // written. With one trailing word, "hold Canvas/OK Button 2" leaves "Canvas/OK Button", while
    // "hold 2" leaves nothing and is refused. A quote matters only at the start of the subject,
    // where it must close and be followed by nothing but the arguments.
    const Case cases[] = {
        {"hold Canvas/Hold 2", 1, "Canvas/Hold"},
        {"hold Canvas/OK Button 2", 1, "Canvas/OK Button"},
        {"hold Canvas/OK  Button 2", 1, "Canvas/OK  Button"},  // inner spaces as written
        {"drag Canvas/Volume  -100  40", 2, "Canvas/Volume"},  // two spaces before the arguments
        {"drag Canvas/Volume\t-100\t40", 2, "Canvas/Volume"},
        {"drag \"Canvas/Big Slider\" -100 40", 2, "Canvas/Big Slider"},
        {"drag \"Canvas/Big Slider\"\t-100 40", 2, "Canvas/Big Slider"},
        {"tap \"Canvas/OK Button\"", 0, "Canvas/OK Button"},
        {"tap Canvas/OK Button", 0, "Canvas/OK Button"},
        {"tap \"\"", 0, ""},
        {"expect-log He said \"hi\" twice", 0, "He said \"hi\" twice"},  // quotes inside text stay
        {"expect-log Button \"OK pressed", 0, "Button \"OK pressed"},   // an open quote further in is text
        {"tap Canvas/\"Odd\"Name", 0, "Canvas/\"Odd\"Name"},
        {"tap \"Canvas/OK Button", 0, std::nullopt},                    // never closed
        {"hold \"Canvas/OK\" Button 2", 1, std::nullopt},               // a quoted path is the whole path
        {"hold 2", 1, std::nullopt},
        {"tap", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const app::ScriptLine line = app::parseScriptLine(c.line, 1);
        EXPECT_EQ(app::leadingPart(line, c.trailing), c.subject) << c.line;
    }
}

TEST(HarnessWords, WordsSplitOnSpacesAndTabsAndQuotesKeepThemTogether) {
    const app::ScriptLine line = app::parseScriptLine("expect-near\t\"A B/C\"  D\t 2 ", 3);
    EXPECT_EQ(line.command, "expect-near");
    EXPECT_EQ(line.args, (std::vector<std::string>{"A B/C", "D", "2"}));
    EXPECT_EQ(line.number, 3);
    // The index counts arguments from 0, so 1 starts at D. The text runs to the end of the line
    // with its inner tab and space kept, but the space after the 2 is dropped.
    EXPECT_EQ(app::textFrom(line, 1), "D\t 2");
    // Text that is one quoted word loses its quotes but keeps the spaces inside them.
    EXPECT_EQ(app::textFrom(app::parseScriptLine("expect-text P \"  padded \"", 1), 1), "  padded ");
    // There are three arguments, 0 to 2, so index 3 has no text to give.
    EXPECT_EQ(app::textFrom(line, 3), std::nullopt);

    // A quote closes a word only where a space, a tab or the end follows it.
    EXPECT_EQ(app::parseScriptLine("tap \"a \"b c\"", 1).args, (std::vector<std::string>{"a \"b c"}));
    // Here no quote is followed by a space, a tab or the end, so none closes. The line falls back
    // to splitting at blanks, with the quotes left in the words.
    const app::ScriptLine open = app::parseScriptLine("tap \"a \"b\t\"c", 1);
    EXPECT_EQ(open.args, (std::vector<std::string>{"\"a", "\"b", "\"c"}));
    // Each word keeps a mark that its quote never closed, so a command can refuse it later. The
    // list leaves out the command, since "tap" would not pass this check.
    for (const auto& word : open.words) EXPECT_TRUE(word.unterminated && !word.quoted) << word.text;
}

TEST(HarnessWords, TrailingOptionsComeInAnyOrderEachOnce) {
    struct Case {
        const char* line;
        std::optional<std::string> path;  // none: refused
        // Not looked at in the refused rows, where the zeros only fill the space.
        double within, timeout;
    };
    // Options are taken as pairs of a name and a value from the end of the line, until a pair is
    // no known option, repeats one already taken or would leave no path. In "Goal within 1 within
    // 2" the last pair is taken, the earlier one repeats it, and two trailing words leave "Goal
    // within 1" as the path.
    const Case cases[] = {
        {"walk-to Goal", "Goal", 1, 30},
        {"walk-to Goal within 2", "Goal", 2, 30},
        {"walk-to Goal timeout 9 within 2", "Goal", 2, 9},
        {"walk-to Level 3/Marker within 2 timeout 9", "Level 3/Marker", 2, 9},
        {"walk-to \"Level 3/Marker\"\twithin 2", "Level 3/Marker", 2, 30},
        {"walk-to Goal within 1 within 2", "Goal within 1", 2, 30},  // a second "within" belongs to the path
        {"walk-to within 2", "within 2", 1, 30},                     // no path left before it: it is the path
        {"walk-to Goal within 0", std::nullopt, 0, 0},
        {"walk-to Goal timeout -3", std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        const app::ScriptLine line = app::parseScriptLine(c.line, 1);
        // Set again for each row, because only the options present in the line are written through
        // the pointers. The others must keep these defaults.
        double within = 1, timeout = 30;
        std::size_t trailing = 0;
        const std::string problem = app::readTrailingOptions(
            line, {{"within", "the distance", &within}, {"timeout", "the time", &timeout}}, trailing);
        if (!c.path) {
            // A refusal names the command and then the quantity at fault, so only this opening is
            // common to both refused rows.
            EXPECT_EQ(problem.rfind("walk-to: the ", 0), 0u) << c.line << " gave: " << problem;
            continue;
        }
        EXPECT_EQ(problem, "") << c.line;
        // The count of trailing words goes straight into leadingPart, as a command would use the
        // two together to find its path.
        EXPECT_EQ(app::leadingPart(line, trailing), c.path) << c.line;
        EXPECT_DOUBLE_EQ(within, c.within) << c.line;
        EXPECT_DOUBLE_EQ(timeout, c.timeout) << c.line;
    }
}

TEST(HarnessWords, NumbersAreWholeFiniteWords) {
    // A sign, a fraction and an exponent are all accepted.
    for (const char* good : {"1", "-0.5", "+2", "1e-3", "0.0000001", "250"})
        EXPECT_TRUE(app::parseNumber(good)) << good;
    EXPECT_DOUBLE_EQ(*app::parseNumber("-0.5"), -0.5);
    EXPECT_DOUBLE_EQ(*app::parseNumber("1e-3"), 0.001);
    // The whole word must be a finite decimal number. So 1e999, which is beyond the range of a
    // double, is refused along with infinity, hexadecimal, a comma, a lone sign and a space on
    // either side.
    for (const char* bad : {"", "1x", "x1", "nan", "inf", "-inf", "1e999", "0x10", " 1", "1 ", "1,5", "--1", "+"})
        EXPECT_FALSE(app::parseNumber(bad)) << bad;
}

TEST(HarnessWords, ScriptsSplitOnTabs) {
    std::string error;
    auto script = app::Script::parse("wait\t0.5\naxis\tVertical\t1\nexpect-active\tCanvas/OK Button\ttrue\n", "tabs.vms", error);
    ASSERT_TRUE(script) << error;
    // Fatal, so that the indexing below stays inside the list.
    ASSERT_EQ(script->lines().size(), 3u);
    EXPECT_EQ(script->lines()[0].command, "wait");
    EXPECT_EQ(script->lines()[1].args, (std::vector<std::string>{"Vertical", "1"}));
    // Only the last word is split off as the argument, so the space inside the path survives
    // beside the tabs around it.
    EXPECT_EQ(app::leadingPart(script->lines()[2], 1), "Canvas/OK Button");
}

TEST(HarnessWords, ANulByteDoesNotCutTheErrorShort) {
    // The NUL is added as a char, because a string literal holding one would be cut there when
    // turned into a std::string. The second line's command is thus "fl", NUL, "y", and "away" is
    // its argument.
    const std::string text = std::string("wait 1\nfl") + '\0' + "y away\n";
    std::string error;
    EXPECT_FALSE(app::Script::parse(text, "nul.vms", error));
    EXPECT_EQ(error, "nul.vms:2: unknown command \"fl\\x00y\"");
    // The NUL must appear written out as \x00, since a raw one would end the message early
    // wherever it is printed as a C string.
    EXPECT_EQ(error.find('\0'), std::string::npos);

    // tap takes no arguments, so the rest of the line, NUL and space included, is the path.
    const std::string inPath = std::string("tap Canvas/A") + '\0' + "B extra\n";
    auto script = app::Script::parse(inPath, "nul.vms", error);
    ASSERT_TRUE(script) << error;
    // No scene is loaded, so the path cannot be found and the tap fails in the first advance,
    // without a step.
    engine::World world;
    auto log = std::make_shared<engine::CaptureLogSink>();
    app::Harness harness(world, *log, std::move(*script));
    ::testing::internal::CaptureStderr();
    harness.advance();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(harness.failureMessages().size(), 1u);
    EXPECT_NE(harness.failureMessages()[0].find("\"Canvas/A\\x00B extra\" to take a tap, found"), std::string::npos)
        << harness.failureMessages()[0];
    // The word "found" comes after the path in the message, so seeing it in the output shows that
    // printing did not stop at the NUL.
    EXPECT_NE(printed.find("found"), std::string::npos) << "the whole message reaches the terminal: " << printed;
}

}  // namespace
