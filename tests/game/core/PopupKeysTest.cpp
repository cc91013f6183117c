// Every popup of the gameplay scene answers the keyboard and the controller
// through the input layer: which button the first confirm presses, where the
// arrows and the d-pad take the focus, what back presses; and in play,
// Escape and the controller's start or back button pause.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiFocus.h"
#include "engine/ui/UiSystem.h"

namespace {

// Drives the gameplay scene by scripted keys alone and looks at what the player would see. For a
// popup case, a fresh Scene loads MainScene, the popup is forced open, click listeners are hung on
// its buttons, and the keys go in one at a time; the recorded button name is the result. The
// remaining tests reuse Scene but follow the scene's own flow, closing the instruction box with a
// key and then checking active boxes, the player's position or the minimap's rectangle. Listeners
// must be in place before the first key, or its click goes unrecorded.
constexpr double kFrame = 1.0 / 60.0;

// The member order matters: the log sink is installed before the world is constructed and removed
// after it is destroyed, so messages from both ends are captured too.
struct Scene {
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope{log};
    engine::World world;
    std::shared_ptr<engine::ScriptedInput> input = std::make_shared<engine::ScriptedInput>();
    // Shared rather than plain, because the listeners stored in the world hold it as well, and the
    // world is destroyed after this member.
    std::shared_ptr<std::vector<std::string>> clicks = std::make_shared<std::vector<std::string>>();

    Scene() {
        world.addInputSource(input);
        // Mode and level are written before the load, so code that reads them while the scene
        // loads or starts finds them.
        world.settings().setInt("CurrentMode", 0);
        world.settings().setInt("Level", 2);
        EXPECT_TRUE(world.loadSceneNow("MainScene"));
        // One frame runs before a test touches the scene, so the tests begin from a scene that has
        // already been stepped.
        world.step(kFrame);
    }
    engine::Object& at(const std::string& path) {
        engine::Object* o = world.findByPath(path);
        EXPECT_TRUE(o) << path;
        return *o;
    }
    // Notes the name of every button under `root` that is clicked.
    void listen(engine::Object& root) {
        // The listener keeps its own copies of the name and the list pointer, so it does not
        // depend on this call's locals.
        if (auto* button = root.getComponent<engine::Button>())
            button->OnClick.addListener([clicks = clicks, name = root.name()] { clicks->push_back(name); });
        // Recurses through the whole subtree, so a button nested in a panel of the popup is heard
        // as well.
        for (engine::Transform* child : root.transform().children()) listen(child->object());
    }
    // Holds the key for one frame and releases it for the next. A press therefore costs two
    // frames, and the same key can be pressed again straight after as a new press.
    void press(const std::string& key) {
        input->setKey(key, true);
        world.step(kFrame);
        input->setKey(key, false);
        world.step(kFrame);
    }
};

struct PopupCase {
    // Becomes the last part of the test's name, so it must be unique in the table and use only
    // letters, digits and underscores.
    const char* name;
    const char* popup;                // path of the popup's object, opened by the test
    std::vector<const char*> closed;  // objects closed first (the instruction box, the other screen of a popup)
    // Pressed in this order, each as a full press and release, until a button is clicked.
    std::vector<std::string> keys;
    const char* clicked;              // the button the last key pressed; "" for none
};

// The table's cases run as Game/PopupKeys, while the plain tests further down that share the name
// run as PopupKeys and do not use this fixture.
class PopupKeys : public ::testing::TestWithParam<PopupCase> {};

TEST_P(PopupKeys, PressTheButtonAPlayerWouldExpect) {
    const PopupCase& c = GetParam();
    Scene s;
    for (const char* path : c.closed) s.at(path).setActive(false);
    engine::Object& popup = s.at(c.popup);
    // An object counts as active in the hierarchy only if its parents are too, so the walk goes up
    // to the root. For the success prompt it switches on Prompt, then SuccessBox, then
    // PopupCanvas.
    for (engine::Transform* t = &popup.transform(); t; t = t->parent()) t->object().setActive(true);
    s.listen(popup);
    // The opened popup gets a frame of its own before the first key arrives.
    s.world.step(kFrame);
    // Stopping at the first click keeps later keys from landing on whatever that click opened, and
    // the checks below then name the button that was hit too early.
    for (const std::string& key : c.keys) {
        if (!s.clicks->empty()) break;  // the press before the last one already acted
        s.press(key);
    }
    if (std::string(c.clicked).empty()) {
        // The message is evaluated only when the expectation fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(s.clicks->empty()) << "pressed " << s.clicks->front();
    } else {
        // Exactly one click: zero would make front() invalid, and two would mean one key acted
        // twice. The assert leaves the test before the name is read.
        ASSERT_EQ(s.clicks->size(), 1u);
        EXPECT_EQ(s.clicks->front(), c.clicked);
    }
}

// For popups other than the instruction box, which would otherwise be open at the same time and
// compete for the keys.
const std::vector<const char*> kNoInfo = {"PopupCanvas/InfoBox"};

// Confirm and back may differ: on the failed box Return restarts and Back goes home, while on the
// pause box both resume. Focus moves are traced from the first button: on the pause box, PadDown
// goes from Resume to Restart, PadRight on to Home, and PadA clicks it.
INSTANTIATE_TEST_SUITE_P(
    Game, PopupKeys,
    ::testing::Values(
        PopupCase{"InfoBoxReturn", "PopupCanvas/InfoBox", {}, {"Return"}, "OK"},
        PopupCase{"InfoBoxSpace", "PopupCanvas/InfoBox", {}, {"Space"}, "OK"},
        PopupCase{"InfoBoxPadA", "PopupCanvas/InfoBox", {}, {"PadA"}, "OK"},
        PopupCase{"InfoBoxEscape", "PopupCanvas/InfoBox", {}, {"Back"}, "OK"},
        PopupCase{"InfoBoxPadB", "PopupCanvas/InfoBox", {}, {"PadB"}, "OK"},
        PopupCase{"PauseReturnResumes", "PopupCanvas/PauseBox", kNoInfo, {"Return"}, "Resume"},
        PopupCase{"PausePadAResumes", "PopupCanvas/PauseBox", kNoInfo, {"PadA"}, "Resume"},
        PopupCase{"PauseDownRestarts", "PopupCanvas/PauseBox", kNoInfo, {"Down", "Return"}, "Restart"},
        PopupCase{"PauseDpadToHome", "PopupCanvas/PauseBox", kNoInfo, {"PadDown", "PadRight", "PadA"}, "Home"},
        PopupCase{"PauseEscapeResumes", "PopupCanvas/PauseBox", kNoInfo, {"Back"}, "Resume"},
        PopupCase{"PausePadBResumes", "PopupCanvas/PauseBox", kNoInfo, {"PadB"}, "Resume"},
        PopupCase{"FailedReturnRetries", "PopupCanvas/FailedBox", kNoInfo, {"Return"}, "Restart"},
        PopupCase{"FailedRightGoesHome", "PopupCanvas/FailedBox", kNoInfo, {"Right", "Return"}, "Home"},
        PopupCase{"FailedEscapeGoesHome", "PopupCanvas/FailedBox", kNoInfo, {"Back"}, "Home"},
        PopupCase{"FailedPadBGoesHome", "PopupCanvas/FailedBox", kNoInfo, {"PadB"}, "Home"},
        PopupCase{"PromptReturnContinues", "PopupCanvas/SuccessBox/Prompt", kNoInfo, {"Return"}, "Later"},
        PopupCase{"PromptLeftDoubles", "PopupCanvas/SuccessBox/Prompt", kNoInfo, {"PadLeft", "PadA"}, "Double"},
        PopupCase{"PromptEscapeContinues", "PopupCanvas/SuccessBox/Prompt", kNoInfo, {"Back"}, "Later"},
        PopupCase{"ResultReturnNext", "PopupCanvas/SuccessBox/Result", {"PopupCanvas/InfoBox", "PopupCanvas/SuccessBox/Prompt"},
                  {"Return"}, "Next"},
        PopupCase{"ResultPadAReplay", "PopupCanvas/SuccessBox/Result", {"PopupCanvas/InfoBox", "PopupCanvas/SuccessBox/Prompt"},
                  {"PadLeft", "PadA"}, "Restart"},
        PopupCase{"ResultEscapeGoesHome", "PopupCanvas/SuccessBox/Result", {"PopupCanvas/InfoBox", "PopupCanvas/SuccessBox/Prompt"},
                  {"Back"}, "Home"},
        PopupCase{"SettingsReturnCloses", "PopupCanvas/SettingBox", kNoInfo, {"Return"}, "Close"},
        PopupCase{"SettingsEscapeCloses", "PopupCanvas/SettingBox", kNoInfo, {"Back"}, "Close"},
        PopupCase{"RateReturnIsLater", "PopupCanvas/RateBox/Stars", kNoInfo, {"Return"}, "Later"},
        PopupCase{"RateUpPicksAStar", "PopupCanvas/RateBox/Stars", kNoInfo, {"Up", "Return"}, "Star 4"},
        PopupCase{"RatePadBIsLater", "PopupCanvas/RateBox/Stars", kNoInfo, {"PadB"}, "Later"},
        PopupCase{"ThanksReturnDone", "PopupCanvas/RateBox/Thanks", {"PopupCanvas/InfoBox", "PopupCanvas/RateBox/Stars"},
                  {"Return"}, "Done"},
        PopupCase{"ModeCompleteReturnGoesOn", "PopupCanvas/ModeCompletePopup", kNoInfo, {"Return"}, "FamilyMode"},
        PopupCase{"ModeCompleteEscapeGoesHome", "PopupCanvas/ModeCompletePopup", kNoInfo, {"Back"}, "Home"},
        PopupCase{"FinalReturnGoesHome", "PopupCanvas/FinalPopup", kNoInfo, {"PadA"}, "Home"},
        // In play the keys steer the player; only Escape and the controller's start and back pause.
        PopupCase{"PlayEscapePauses", "ButtonsCanvas", kNoInfo, {"Back"}, "Pause"},
        PopupCase{"PlayPadStartPauses", "ButtonsCanvas", kNoInfo, {"PadStart"}, "Pause"},
        PopupCase{"PlayConfirmKeysAreThePlayers", "ButtonsCanvas", kNoInfo, {"Return", "Space", "PadA", "PadB"}, ""}),
    [](const ::testing::TestParamInfo<PopupCase>& info) { return std::string(info.param.name); });

TEST(PopupKeys, EscapeInPlayOpensThePauseBoxAndEscapeAgainResumes) {
    Scene s;
    s.press("Return");  // the instruction box's OK
    s.world.step(kFrame);
    // Asserted, because Escape would otherwise go to the instruction box and the rest would prove
    // nothing about play.
    ASSERT_FALSE(s.at("PopupCanvas/InfoBox").activeInHierarchy());
    s.press("Back");
    // The pause box opens when the short ad loading panel closes.
    for (int i = 0; i < 240 && !s.at("PopupCanvas/PauseBox").activeInHierarchy(); ++i) s.world.step(kFrame);
    // The wait gives up after 240 frames, 4 s at 60 frames a second, so a box that never opens
    // fails here instead of hanging the test.
    EXPECT_TRUE(s.at("PopupCanvas/PauseBox").activeInHierarchy());
    EXPECT_FALSE(s.at("ButtonsCanvas").activeInHierarchy());
    s.press("Back");
    s.world.step(kFrame);
    EXPECT_FALSE(s.at("PopupCanvas/PauseBox").activeInHierarchy());
    EXPECT_TRUE(s.at("ButtonsCanvas").activeInHierarchy());
    for (const auto& record : s.log->records()) EXPECT_NE(record.level, engine::LogLevel::Error) << record.message;
}

TEST(PopupKeys, ThePlayerStandsStillWhileAPopupHasTheKeys) {
    Scene s;
    engine::Object& player = s.at("Player");
    // Both distances below are measured from this one position, taken before any key is down.
    const glm::vec3 start = player.transform().position();
    s.input->setKey("W", true);
    for (int i = 0; i < 60; ++i) s.world.step(kFrame);
    EXPECT_LT(glm::length(player.transform().position() - start), 0.05f) << "the instruction box is open";
    // The key is let go and pressed afresh after the box closes, so the walk comes from a press
    // made in play.
    s.input->setKey("W", false);
    s.press("Return");
    s.input->setKey("W", true);
    for (int i = 0; i < 60; ++i) s.world.step(kFrame);
    EXPECT_GT(glm::length(player.transform().position() - start), 1.0f) << "W pressed again in play walks";
}

}  // namespace

namespace {

TEST(PlayHud, TheMinimapWaitsOffTheLeftEdgeAndSlidesInWithTheInstructionBoxsOk) {
    Scene s;
    auto& ui = *engine::UiSystem::of(s.world);
    engine::Object& map = s.at("GameCanvas/MiniMap");
    const auto before = ui.screenRect(map);
    // The rectangle is optional, so its presence is asserted before it is read.
    ASSERT_TRUE(before);
    // The right edge at or left of x = 0 means that no part of the map shows.
    EXPECT_LE(before->max.x, 0.0f) << "hidden off the screen while the instruction box is up";
    s.press("Return");
    // One second of frames for the slide to finish.
    for (int i = 0; i < 60; ++i) s.world.step(kFrame);
    const auto after = ui.screenRect(map);
    ASSERT_TRUE(after);
    EXPECT_GE(after->min.x, 0.0f);
    EXPECT_LE(after->max.y, ui.screenSize().y);
    EXPECT_GT(after->size().x, 100.0f) << "on the screen, at its full size";
}

}  // namespace
