// The gameplay scene as a player meets it: the coin total in sight after a
// payout, no control covering another at any screen shape, hints that name
// the device in hand, the action button naming its task, footsteps on the
// ground underfoot, the celebration and the night and evening looks.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/kits/FootstepSounds.h"
#include "engine/kits/LightingPreset.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/ParticleSystem.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/core/TriggerScript.h"
#include "game/frontend/CLManager.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Level {
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope{log};
    engine::World world;
    std::shared_ptr<engine::ScriptedInput> input = std::make_shared<engine::ScriptedInput>();

    Level(int mode, int level, const std::string& fixtureRoot = "") {
        if (!fixtureRoot.empty()) world.assets().addRootFront(fixtureRoot);
        world.addInputSource(input);
        world.settings().setInt("CurrentMode", mode);
        world.settings().setInt("Level", level);
        EXPECT_TRUE(world.loadSceneNow("MainScene"));
        world.step(kFrame);
    }
    void seconds(double s) {
        for (int i = 0; i < int(s * 60.0 + 0.5); ++i) world.step(kFrame);
    }
    engine::Object& at(const std::string& path) {
        engine::Object* o = world.findByPath(path);
        EXPECT_TRUE(o) << path;
        return *o;
    }
    std::string text(const std::string& path) { return at(path).getComponent<engine::Text>()->text(); }
    void press(const std::string& key) {
        input->setKey(key, true);
        world.step(kFrame);
        input->setKey(key, false);
        world.step(kFrame);
    }
    void closeInstructions() {
        press("Return");
        seconds(0.5);
    }
};

TEST(PlayHud, TheCoinTotalIsInSightAndCountsThePayout) {
    Level l(0, 3);
    l.world.settings().setInt("TotalMoney", 350);
    l.closeInstructions();
    EXPECT_TRUE(l.at("GameCanvas/Coins").activeInHierarchy());
    EXPECT_EQ(l.text("GameCanvas/Coins/Total"), "350");
    l.at("GameManager").getComponent<game::TriggerScript>()->StayinParking();
    l.seconds(4.5);
    EXPECT_EQ(l.world.settings().getInt("TotalMoney"), 550);
    EXPECT_EQ(l.text("GameCanvas/Coins/Total"), "550") << "the bar follows the payout";
}

// The scanner's hold pad stands beside her, not over her figure: the follow camera keeps her in the
// middle of the view, a tenth of the screen's width across at most, at every supported screen shape.
TEST(PlayHud, TheScannersPadKeepsOffHerFigure) {
    Level l(1, 13);
    l.closeInstructions();
    l.at("Levels/Family Level 13/Scanning").setActive(true);
    auto& ui = *engine::UiSystem::of(l.world);
    for (glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(2340, 1080), glm::vec2(1024, 768), glm::vec2(3840, 1080)}) {
        ui.setScreenSize(screen);
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        const auto pad = ui.screenRect(l.at("Levels/Family Level 13/Scanning/Scan Button"));
        ASSERT_TRUE(pad);
        const float herHalf = 0.05f * screen.x;
        EXPECT_TRUE(pad->min.x > screen.x * 0.5f + herHalf || pad->max.x < screen.x * 0.5f - herHalf)
            << "the pad spans " << pad->min.x << ".." << pad->max.x;
    }
}

// Every control of play laid out at once (as they can be in a driving level with an
// action marker), on foot and at the wheel, at each supported screen shape: none may
// cover another or leave the screen.
struct HudCase {
    const char* name;
    std::vector<const char*> controls;
    bool driving;  // the driving canvas on
    // A level whose own task canvas adds to the HUD (its bars and signs), played from the
    // shipped scene; -1: any level of the HUD fixture, the HUD being the scene's.
    int mode = -1;
    int level = 0;
};

class HudLayout : public ::testing::TestWithParam<HudCase> {};

TEST_P(HudLayout, NoControlCoversAnotherAtAnySupportedScreenShape) {
    const HudCase& c = GetParam();
    // 16:9, 18:9, 19.5:9 and 4:3 at phone and tablet sizes, the same shapes in tiny windows, and the
    // wide desktop shapes (21:9, 32:9).
    const glm::vec2 screens[] = {{1280, 720}, {1920, 1080}, {1440, 720}, {2340, 1080}, {1024, 768}, {2048, 1536},
                                 {320, 180},  {160, 120},   {200, 100},  {2560, 1080}, {3840, 1080}};
    std::unique_ptr<Level> played = c.mode < 0 ? std::make_unique<Level>(0, 0, std::string(VELMORRA_TEST_FIXTURES) + "/hud")
                                               : std::make_unique<Level>(c.mode, c.level);
    Level& l = *played;
    l.closeInstructions();
    l.seconds(1.0);  // the minimap has slid in
    if (c.driving) l.at("DrivingCanvas").getComponent<engine::Canvas>()->setEnabled(true);
    for (const char* path : c.controls)
        for (engine::Transform* t = &l.at(path).transform(); t; t = t->parent()) t->object().setActive(true);
    auto& ui = *engine::UiSystem::of(l.world);
    for (glm::vec2 screen : screens) {
        ui.setScreenSize(screen);
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        std::vector<engine::ScreenRect> rects;
        for (const char* path : c.controls) {
            const auto r = ui.screenRect(l.at(path));
            ASSERT_TRUE(r) << path;
            EXPECT_GE(r->min.x, 0.0f) << path << " runs off the left edge";
            EXPECT_GE(r->min.y, 0.0f) << path << " runs off the bottom";
            EXPECT_LE(r->max.x, screen.x) << path << " runs off the right edge";
            EXPECT_LE(r->max.y, screen.y) << path << " runs off the top";
            rects.push_back(*r);
        }
        for (std::size_t a = 0; a < rects.size(); ++a) {
            for (std::size_t b = a + 1; b < rects.size(); ++b) {
                const bool overlap = rects[a].min.x < rects[b].max.x && rects[b].min.x < rects[a].max.x &&
                                     rects[a].min.y < rects[b].max.y && rects[b].min.y < rects[a].max.y;
                EXPECT_FALSE(overlap) << c.controls[a] << " and " << c.controls[b] << " overlap";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    PlayHud, HudLayout,
    ::testing::Values(
        HudCase{"OnFoot",
                {"GameCanvas/Joystick", "GameCanvas/Controls/Sprint", "GameCanvas/Controls/Eat", "GameCanvas/Controls/Strike",
                 "GameCanvas/ActionButton", "GameCanvas/CarIn", "GameCanvas/MiniMap", "GameCanvas/Coins",
                 "GameCanvas/HealthBack", "ButtonsCanvas/Pause", "ButtonsCanvas/Settings", "ButtonsCanvas/Siren",
                 "ButtonsCanvas/SkipLevel"},
                false},
        HudCase{"AtTheWheel",
                {"DrivingCanvas/Left", "DrivingCanvas/Right", "DrivingCanvas/Gas", "DrivingCanvas/Brake",
                 "DrivingCanvas/CarOut", "GameCanvas/MiniMap", "GameCanvas/Coins", "ButtonsCanvas/Pause",
                 "ButtonsCanvas/Settings", "ButtonsCanvas/Siren", "ButtonsCanvas/SkipLevel"},
                true},
        // The race's name bar and its start sign, with the skip button of the newest level.
        HudCase{"SportsDayBars",
                {"GameCanvas/Tagbar", "Levels/Family Level 7/Task Canvas/Go Sign", "GameCanvas/Joystick",
                 "GameCanvas/Controls/Sprint", "GameCanvas/Controls/Eat", "GameCanvas/MiniMap", "GameCanvas/Coins",
                 "ButtonsCanvas/Pause", "ButtonsCanvas/Settings", "ButtonsCanvas/Siren", "ButtonsCanvas/SkipLevel"},
                false, 1, 7},
        // Hide and seek's count of the children still hidden and its message under it.
        HudCase{"HideAndSeekCount",
                {"Levels/Family Level 12/Task Canvas/Counter", "Levels/Family Level 12/Task Canvas/Message 1",
                 "GameCanvas/Joystick", "GameCanvas/Controls/Sprint", "GameCanvas/Controls/Eat", "GameCanvas/MiniMap",
                 "GameCanvas/Coins", "ButtonsCanvas/Pause", "ButtonsCanvas/Settings", "ButtonsCanvas/Siren",
                 "ButtonsCanvas/SkipLevel"},
                false, 1, 12},
        // The attendance scanner's hold pad and its fill, with her controls up beside them.
        HudCase{"AttendanceScanner",
                {"Levels/Family Level 13/Scanning/Scan Button", "Levels/Family Level 13/Scanning/Scan",
                 "GameCanvas/Joystick", "GameCanvas/Controls/Sprint", "GameCanvas/Controls/Eat", "GameCanvas/MiniMap",
                 "GameCanvas/Coins", "ButtonsCanvas/Pause", "ButtonsCanvas/Settings", "ButtonsCanvas/SkipLevel"},
                false, 1, 13},
        // The first patrol stop's hint, over the driving controls it talks about.
        HudCase{"PatrolStopHint",
                {"Levels/Police Level 2/Patrol Point 2/Stop Hint/Panel", "DrivingCanvas/Left", "DrivingCanvas/Right",
                 "DrivingCanvas/Gas", "DrivingCanvas/Brake", "DrivingCanvas/CarOut", "GameCanvas/MiniMap",
                 "GameCanvas/Coins", "ButtonsCanvas/Pause", "ButtonsCanvas/Settings", "ButtonsCanvas/Siren",
                 "ButtonsCanvas/SkipLevel"},
                true, 0, 2},
        // The workout's progress bar and its hold button with the hint above it.
        HudCase{"WorkoutBar",
                {"Levels/Family Level 3/Task Canvas/Bar", "Levels/Family Level 3/Task Canvas/Hold",
                 "Levels/Family Level 3/Task Canvas/Press And Hold", "GameCanvas/MiniMap", "GameCanvas/Coins",
                 "ButtonsCanvas/Pause", "ButtonsCanvas/Settings", "ButtonsCanvas/Siren", "ButtonsCanvas/SkipLevel"},
                false, 1, 3}),
    [](const ::testing::TestParamInfo<HudCase>& info) { return std::string(info.param.name); });

// The cash machine's screen is wide: where a top button would stand on it, the
// screen is drawn over the button and takes its taps, so no button hides the
// prompt or a key; at 16:9 it sits below the top row altogether.
TEST(PlayHud, TheCashMachineScreenIsNeverUnderATopButton) {
    const glm::vec2 screens[] = {{1280, 720}, {1920, 1080}, {1440, 720}, {2340, 1080}, {1024, 768}, {2048, 1536},
                                 {2560, 1080}, {3840, 1080}};
    const char* top[] = {"ButtonsCanvas/Pause", "ButtonsCanvas/Settings", "ButtonsCanvas/Siren", "ButtonsCanvas/SkipLevel"};
    Level l(0, 3);
    l.closeInstructions();
    for (const char* path : top)
        for (engine::Transform* t = &l.at(path).transform(); t; t = t->parent()) t->object().setActive(true);
    engine::Object& panel = l.at("Levels/Police Level 3/Task Canvas/ATM Panel");
    panel.setActive(true);
    auto& ui = *engine::UiSystem::of(l.world);
    for (glm::vec2 screen : screens) {
        ui.setScreenSize(screen);
        l.world.step(kFrame);
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        const auto onScreen = ui.screenRect(panel);
        ASSERT_TRUE(onScreen);
        for (const char* path : top) {
            const auto r = ui.screenRect(l.at(path));
            ASSERT_TRUE(r) << path;
            const bool overlap = r->min.x < onScreen->max.x && onScreen->min.x < r->max.x && r->min.y < onScreen->max.y &&
                                 onScreen->min.y < r->max.y;
            if (screen == glm::vec2(1280, 720) || screen == glm::vec2(1920, 1080))
                EXPECT_FALSE(overlap) << path << " stands on the screen at 16:9";
            if (!overlap) continue;
            // Where they share the screen, a finger lands on the cash machine's screen, not the button.
            const glm::vec2 shared{(std::max(r->min.x, onScreen->min.x) + std::min(r->max.x, onScreen->max.x)) / 2.0f,
                                   (std::max(r->min.y, onScreen->min.y) + std::min(r->max.y, onScreen->max.y)) / 2.0f};
            const engine::UiSystem::Hit hit = ui.hitTest(shared);
            bool onPanel = false;
            for (engine::Transform* t = hit.target ? &hit.target->transform() : nullptr; t && !onPanel; t = t->parent())
                onPanel = &t->object() == &panel;
            EXPECT_TRUE(onPanel) << path << " is drawn over the cash machine's screen (a finger there finds "
                                 << (hit.target ? hit.target->path() : std::string("nothing")) << ")";
        }
    }
}

// After the last level of a mode the success prompt hands over to the mode's
// closing screen inside the success box: it fills the box exactly, so the
// player sees one box turning its page, not a second frame inside the first.
TEST(PlayHud, TheClosingScreensFillTheSuccessBox) {
    Level l(0, 14);
    auto& ui = *engine::UiSystem::of(l.world);
    ui.setScreenSize({1280, 720});
    for (const char* path : {"PopupCanvas/SuccessBox", "PopupCanvas/ModeCompletePopup", "PopupCanvas/FinalPopup"})
        l.at(path).setActive(true);
    l.world.step(kFrame);
    const auto box = ui.screenRect(l.at("PopupCanvas/SuccessBox"));
    ASSERT_TRUE(box);
    for (const char* path : {"PopupCanvas/ModeCompletePopup", "PopupCanvas/FinalPopup"}) {
        const auto r = ui.screenRect(l.at(path));
        ASSERT_TRUE(r) << path;
        EXPECT_NEAR(r->min.x, box->min.x, 0.5f) << path;
        EXPECT_NEAR(r->min.y, box->min.y, 0.5f) << path;
        EXPECT_NEAR(r->max.x, box->max.x, 0.5f) << path;
        EXPECT_NEAR(r->max.y, box->max.y, 0.5f) << path;
    }
}

TEST(PlayHud, HintsNameTheControlsOfTheDeviceInHand) {
    struct Step {
        const char* what;
        std::function<void(Level&)> act;
        const char* walk;
        const char* action;
    };
    Level l(0, 2);
    l.closeInstructions();
    ASSERT_TRUE(l.at("GameCanvas/Joystick/WalkHint").activeInHierarchy());
    l.at("GameCanvas/ActionButton").setActive(true);
    const Step steps[] = {
        {"keyboard", [](Level&) {}, "W A S D or the arrows to walk", "F"},
        {"a controller button", [](Level& lv) { lv.press("PadX"); }, "Left stick to walk", "Y"},
        {"a finger", [](Level& lv) {
             lv.input->beginTouch(3, {640, 360});
             lv.world.step(kFrame);
             lv.input->endTouch(3, {640, 360});
             lv.world.step(kFrame);
         }, "Drag the stick to walk", ""},
        {"a key again", [](Level& lv) { lv.press("W"); }, "W A S D or the arrows to walk", "F"},
    };
    for (const Step& s : steps) {
        s.act(l);
        l.world.step(kFrame);
        EXPECT_EQ(l.text("GameCanvas/Joystick/WalkHint"), s.walk) << s.what;
        EXPECT_EQ(l.text("GameCanvas/ActionButton/KeyHint"), s.action) << s.what;
    }
}

TEST(PlayHud, TheWalkingHintShowsOnceAndNeverAgain) {
    {
        Level l(0, 2);
        l.closeInstructions();
        EXPECT_TRUE(l.at("GameCanvas/Joystick/WalkHint").activeInHierarchy());
        l.seconds(9.0);
        EXPECT_FALSE(l.at("GameCanvas/Joystick/WalkHint").activeSelf());
        EXPECT_EQ(l.world.settings().getInt("HintWalk"), 1);
    }
    Level again(0, 3);
    again.world.settings().setInt("HintWalk", 1);
    again.closeInstructions();
    EXPECT_FALSE(again.at("GameCanvas/Joystick/WalkHint").activeSelf());
}

TEST(PlayHud, TheActionButtonSaysWhatItsMarkerWillDo) {
    Level l(0, 2, std::string(VELMORRA_TEST_FIXTURES) + "/markers");  // a marker chain with a captioned action
    l.closeInstructions();
    engine::Object& player = l.at("Player");
    engine::Object& marker = l.at("Levels/Police Level 2/Marker 2");
    l.at("Levels/Police Level 2/Marker 1").setActive(false);
    marker.setActive(true);
    player.transform().setPosition(marker.transform().position());
    l.seconds(0.3);
    EXPECT_TRUE(l.at("GameCanvas/ActionButton").activeInHierarchy());
    EXPECT_EQ(l.text("GameCanvas/ActionButton/Label"), "Open door");
}

// The shared action button shows only an icon of its own: every marker of the
// shipped levels that offers it must also name its task on it, or the player
// meets a bare hand and has to guess. A caption for the button on a marker
// that never offers it is a leftover: it never shows, and it misnames the
// marker to whoever reads the level.
TEST(PlayHud, EveryMarkerOfferingTheActionButtonNamesItsTask) {
    namespace fs = std::filesystem;
    const fs::path levels = fs::path(VELMORRA_SOURCE_ROOT) / "assets" / "scenes" / "levels";
    int offering = 0;
    for (const auto& entry : fs::directory_iterator(levels)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const nlohmann::json file = nlohmann::json::parse(in);
        std::function<void(const nlohmann::json&, const std::string&)> visit = [&](const nlohmann::json& o,
                                                                                  const std::string& path) {
            const std::string here = path + "/" + o.value("name", std::string());
            bool offers = false;
            std::string caption;
            bool labelsTheButton = false;
            for (const auto& c : o.value("components", nlohmann::json::array())) {
                if (c.value("type", std::string()) == "TriggerCaption") {
                    caption = c.value("Caption", std::string());
                    labelsTheButton = c.value("Label", std::string()) == "@actionlabel:Text";
                }
                for (const auto& field : c.items())
                    if (field.value().is_string() && field.value().get<std::string>() == "@action:Button") offers = true;
            }
            if (offers) {
                ++offering;
                EXPECT_FALSE(caption.empty()) << entry.path().filename().string() << here
                                              << " offers the action button without a caption";
            }
            EXPECT_FALSE(labelsTheButton && !offers) << entry.path().filename().string() << here << " captions the action button (\""
                                                     << caption << "\") but never offers it";
            for (const auto& child : o.value("children", nlohmann::json::array())) visit(child, here);
        };
        for (const auto& o : file.value("objects", nlohmann::json::array())) visit(o, "");
    }
    EXPECT_GT(offering, 10) << "the levels were not found or no longer use the action button";
}

TEST(PlayFeel, FootstepsFollowTheGroundUnderfoot) {
    Level l(0, 2);
    l.closeInstructions();
    auto& steps = *l.at("Player").getComponent<engine::FootstepSounds>();
    // The town's streets are hard ground; the grass between them soft.
    EXPECT_TRUE(steps.hardGroundAt({0.0f, 0.02f, 30.0f}));
    EXPECT_TRUE(steps.hardGroundAt({50.0f, 0.02f, 0.0f}));
    EXPECT_FALSE(steps.hardGroundAt({25.0f, 0.0f, 25.0f}));
    EXPECT_FALSE(steps.hardGroundAt({0.0f, 3.0f, 30.0f})) << "high above the street is no footing";
    auto* recorder = engine::audio(l.world).recording();
    ASSERT_TRUE(recorder);
    const std::size_t before = recorder->count("sfx/step_grass_1") + recorder->count("sfx/step_grass_2") +
                               recorder->count("sfx/step_hard_1") + recorder->count("sfx/step_hard_2");
    l.input->setAxis("Vertical", 1.0f);
    l.seconds(2.0);
    l.input->setAxis("Vertical", 0.0f);
    l.seconds(0.5);
    const std::size_t after = recorder->count("sfx/step_grass_1") + recorder->count("sfx/step_grass_2") +
                              recorder->count("sfx/step_hard_1") + recorder->count("sfx/step_hard_2");
    // About 8 m at a walk: ten steps or so, and none once she stands.
    EXPECT_GE(after - before, 7u);
    EXPECT_LE(after - before, 14u);
    const int taken = steps.stepsTaken();
    l.seconds(1.0);
    EXPECT_EQ(steps.stepsTaken(), taken) << "standing still makes no steps";
}

// The settings' sound-effects switch ("SoundOnPref" 1: off) silences the button clicks of
// play and of the level list, as it does the main menu's; the other sounds play on.
TEST(PlayFeel, ButtonClicksFollowTheSoundEffectsSwitch) {
    for (int off : {0, 1}) {
        SCOPED_TRACE(off ? "sound effects off" : "sound effects on");
        Level l(0, 0, std::string(VELMORRA_TEST_FIXTURES) + "/hud");
        l.world.settings().setInt("SoundOnPref", off);
        auto* recorder = engine::audio(l.world).recording();
        ASSERT_TRUE(recorder);
        l.closeInstructions();  // the instruction box's OK clicks
        EXPECT_EQ(recorder->count("ui/click"), off ? 0u : 1u);
        EXPECT_GE(recorder->count("sfx/ambient_town"), 1u) << "the town's sound plays on";

        // The level list's own click.
        engine::Object& list = l.world.createObject("Levels list");
        list.addComponent<engine::AudioSource>();
        auto& levels = list.addComponent<game::CLManager>();
        levels.clicksound = engine::AudioClipAsset{"ui/click"};
        l.world.step(kFrame);
        levels.LevelSelect(14);  // locked: a click and nothing more
        l.world.step(kFrame);
        EXPECT_EQ(recorder->count("ui/click"), off ? 0u : 2u);
    }
}

TEST(PlayFeel, ALevelsEndCelebratesWithTheJingleAndSparks) {
    Level l(1, 3);
    l.closeInstructions();
    l.at("GameManager").getComponent<game::TriggerScript>()->StayinParking();
    l.seconds(0.3);
    auto* recorder = engine::audio(l.world).recording();
    EXPECT_EQ(recorder->count("sfx/success_jingle"), 1u);
    auto* sparks = l.at("Player/SuccessCamera/Celebration").getComponent<engine::ParticleSystem>();
    EXPECT_TRUE(sparks->isPlaying());
    l.seconds(4.0);
    EXPECT_EQ(recorder->count("sfx/coin"), 1u) << "the coins sound as the popup opens";
}

TEST(PlayFeel, ALevelEndedAtTheWheelTakesThePedalsOffTheSuccessShot) {
    Level l(0, 0, std::string(VELMORRA_TEST_FIXTURES) + "/hud");
    l.closeInstructions();
    auto* driving = l.at("DrivingCanvas").getComponent<engine::Canvas>();
    driving->setEnabled(true);  // as at the wheel
    l.at("GameManager").getComponent<game::TriggerScript>()->StayinParking();
    l.seconds(0.2);
    EXPECT_FALSE(driving->enabled()) << "no steering or pedals over the celebration";
    l.seconds(5.0);
    EXPECT_FALSE(driving->enabled()) << "nor over the success popup";
    EXPECT_TRUE(l.at("PopupCanvas/SuccessBox").activeInHierarchy());
}

struct LookCase {
    const char* name;
    int mode, level;
    bool dark;       // the sun dimmed and the sky near black
    bool lamps;      // street lamps and headlights on
    bool crickets;   // the night ambience instead of the day's
};

class TimeOfDay : public ::testing::TestWithParam<LookCase> {};

TEST_P(TimeOfDay, LevelsAfterDarkLightTheLampsAndDimTheSun) {
    const LookCase& c = GetParam();
    Level l(c.mode, c.level);
    auto* sun = l.at("Sun").getComponent<engine::Light>();
    auto* camera = l.at("MainCamera").getComponent<engine::Camera>();
    const float skyBrightness = camera->Background.r + camera->Background.g + camera->Background.b;
    if (c.dark) {
        EXPECT_LT(sun->Intensity, 0.5f);
        EXPECT_LT(skyBrightness, 0.3f);
    } else {
        EXPECT_GT(sun->Intensity, 0.5f);
        EXPECT_GT(skyBrightness, 0.6f);
    }
    EXPECT_EQ(l.at("StreetLamps/Lights").activeSelf(), c.lamps);
    EXPECT_EQ(l.at("PoliceCar/Headlights").activeSelf(), c.lamps);
    EXPECT_EQ(l.at("AmbienceNight").activeSelf(), c.crickets);
    EXPECT_EQ(l.at("AmbienceDay").activeSelf(), !c.crickets);
}

INSTANTIATE_TEST_SUITE_P(Game, TimeOfDay,
                         ::testing::Values(LookCase{"NightPatrol", 0, 13, true, true, true},
                                           LookCase{"FamilyNight", 1, 14, false, true, false},
                                           LookCase{"DayInPolice", 0, 12, false, false, false},
                                           LookCase{"DayInFamily", 1, 13, false, false, false}),
                         [](const ::testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

TEST(TimeOfDay, TheEveningSunSinksLowAndWarm) {
    Level l(1, 14);
    engine::Object& sun = l.at("Sun");
    const glm::vec3 forward = sun.transform().forward();
    EXPECT_GT(forward.y, -0.35f) << "low over the horizon";
    const auto colour = sun.getComponent<engine::Light>()->LightColour;
    EXPECT_GT(colour.r, colour.b + 0.3f) << "warm";
}

TEST(TimeOfDay, LeavingTheLookPutsTheDayBack) {
    Level l(0, 13);
    auto* preset = l.world.findComponents<engine::LightingPreset>().front();
    preset->setEnabled(false);
    auto* sun = l.at("Sun").getComponent<engine::Light>();
    EXPECT_FLOAT_EQ(sun->Intensity, 1.0f);
    EXPECT_FALSE(l.at("StreetLamps/Lights").activeSelf());
    EXPECT_TRUE(l.at("AmbienceDay").activeSelf());
    EXPECT_FALSE(l.at("AmbienceNight").activeSelf());
    const auto sky = l.at("MainCamera").getComponent<engine::Camera>()->Background;
    EXPECT_GT(sky.r + sky.g + sky.b, 0.6f);
}

}  // namespace
