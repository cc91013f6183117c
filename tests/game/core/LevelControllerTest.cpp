// The level controller on the shipped gameplay scene: level start, the shared
// services and the completion timeline.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene3d/ModelRenderer.h"
#include "engine/scene3d/Scene3DSystem.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/CanvasGroup.h"
#include "game/checkpoints/Smart_Checkpoint.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerActive.h"
#include "game/core/TriggerScript.h"
#include "game/player/PlayerAnimationC.h"

using game::GameManager;

namespace {

// Starts the gameplay scene at a chosen mode and level and checks what the controller, its helper
// components and the markers do from there. Level writes the choice into the settings, loads the
// scene, steps once and keeps the controller found in GameManager::Instance. Tests then call
// controller or marker methods directly and step frames to let the timed parts run. Timed checks
// mostly come in pairs, one just before and one just after the expected moment.
constexpr double kFrame = 1.0 / 60.0;
// Fixture level trees of plain marker chains, standing in for the shipped levels in the markers' tests.
const std::string kMarkers = std::string(VELMORRA_TEST_FIXTURES) + "/markers";

struct Level {
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope{log};
    engine::World world;
    GameManager* gm = nullptr;

    // The settings must be stored before the scene loads, since the level to play is taken from
    // them at start. The step after the load lets the controller start before Instance is read.
    Level(int mode, int level, int progress = 0, const std::string& fixtureRoot = "") {
        // Put in front before loading, so that fixture level trees win over the shipped ones of
        // the same name.
        if (!fixtureRoot.empty()) world.assets().addRootFront(fixtureRoot);
        world.settings().setInt("CurrentMode", mode);
        world.settings().setInt("Level", level);
        // Modes other than 1, including ones that do not exist, store their progress under the
        // police key.
        world.settings().setInt(mode == 1 ? "CL_Family" : "CL_Police", progress);
        EXPECT_TRUE(world.loadSceneNow("MainScene"));
        world.step(kFrame);
        gm = GameManager::Instance.get();
        EXPECT_TRUE(gm);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
    // True only if the object and all its parents are on. Checks that care about an object's own
    // switch use activeSelf() instead.
    bool active(const char* path) {
        engine::Object* o = world.findByPath(path);
        EXPECT_TRUE(o) << path;
        return o && o->activeInHierarchy();
    }
    glm::vec3 at(const char* path) { return world.findByPath(path)->transform().position(); }
};

TEST(LevelController, PlacesTheCarAndPicksTheModelPerLevel) {
    struct Case {
        int mode, level;
        int carMarker;  // -1: the car is left where the scene has it (inactive)
        int model;
    };
    // Level 6 appears in both modes with different results, no car in police mode and marker 2 in
    // family mode, so the mode has to take part in the choice.
    const Case cases[] = {{0, 2, 5, 1}, {0, 3, 0, 1}, {0, 6, -1, 1}, {0, 0, 5, 0}, {0, 1, 5, 0},
                          {1, 6, 2, 0}, {1, 8, 4, 0}, {1, 3, -1, 0}};
    for (const Case& c : cases) {
        Level l(c.mode, c.level);
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.level));
        engine::Object* car = l.world.findByPath("PoliceCar");
        if (c.carMarker < 0) {
            EXPECT_FALSE(car->activeSelf());
        } else {
            EXPECT_TRUE(car->activeSelf());
            const std::string marker = "CarStarts/Car start " + std::to_string(c.carMarker);
            // The car's body has had a physics step since; it stays on its marker.
            const glm::vec3 offset = car->transform().position() - l.at(marker.c_str());
            // Only x and z are compared, so a change of height as the car settles does not count.
            EXPECT_LT(glm::length(glm::vec2(offset.x, offset.z)), 0.5f);
        }
        auto* animation = l.gm->Player->getComponent<game::PlayerAnimationC>();
        EXPECT_EQ(animation->mainModel->name(), "Model " + std::to_string(c.model));
        // Each level keeps its spawn point in its own tree.
        const std::string spawn = (c.mode == 0 ? "Levels/Police Level " : "Levels/Family Level ") +
                                  std::to_string(c.level) + "/Spawn";
        const glm::vec3 d = l.gm->Player->transform().position() - l.at(spawn.c_str());
        EXPECT_LT(glm::length(glm::vec2(d.x, d.z)), 0.1f);
    }
}

// The size the car model's roof light draws at (its node's scale along x).
float carSirenSize(Level& l) {
    auto* body = l.world.findByPath("PoliceCar/Body")->getComponent<engine::ModelRenderer>();
    // Column 0 of the world matrix is where the node's x axis ends up, so its length is the scale
    // along x. A node scaled to nothing gives 0.
    return glm::length(glm::vec3(body->nodeWorldMatrix(body->node("siren_L"))[0]));
}

TEST(LevelController, OnDutyTheCarKeepsItsRoofLights) {
    Level police(0, 3);
    EXPECT_GT(carSirenSize(police), 0.5f);
}

TEST(LevelController, FamilyModeDressesTheCarOffDuty) {
    Level family(1, 2);
    auto* scene = family.world.system<engine::Scene3DSystem>();
    auto material = scene->material(family.gm->POlice_car_m);
    // The off-duty texture has to replace both the main and the emission map; with only one
    // replaced, the other would still show the on-duty look.
    EXPECT_EQ(material->texture(engine::Material::kMainTex), scene->texture(family.gm->Offduty_T));
    EXPECT_EQ(material->texture(engine::Material::kEmissionMap), scene->texture(family.gm->Offduty_T));
    EXPECT_FALSE(family.active("PoliceCar/TopLights") && family.world.findByPath("PoliceCar/TopLights")->activeSelf());
    EXPECT_FALSE(family.gm->SirenButton->interactable());
    EXPECT_FLOAT_EQ(carSirenSize(family), 0.0f) << "off duty, the car's own roof lights are hidden";
    EXPECT_TRUE(family.active("Levels/Family Level 2"));
    EXPECT_EQ(family.gm->InfoText->text(), "Freshen up: use the washroom and take a shower.");
}

TEST(LevelController, TheSkipButtonIsOfferedOnlyInTheNewestOpenLevel) {
    struct Case {
        int level;
        bool offered;
    };
    // Stored progress is 5 each time. Level 5 equals it and gets the button, 4 is an older level,
    // and 14 lies beyond what has been opened.
    for (const Case c : {Case{5, true}, Case{4, false}, Case{14, false}}) {
        Level l(0, c.level, 5);
        EXPECT_FALSE(l.active("ButtonsCanvas/SkipLevel")) << "hidden after start, level " << c.level;
        l.gm->ShowCanvas();
        EXPECT_EQ(l.world.findByPath("ButtonsCanvas/SkipLevel")->activeSelf(), c.offered) << "level " << c.level;
    }
    // Level 0 shows the stick but never the control buttons.
    Level first(0, 0);
    first.gm->ShowCanvas();
    EXPECT_TRUE(first.active("GameCanvas/Joystick"));
    EXPECT_FALSE(first.active("GameCanvas/Controls"));
}

// Police level 1 puts up the arrow at the run button and holds the stick back until the first sprint;
// nowhere else does the arrow show or hold anything back.
TEST(LevelController, InPoliceLevelOneTheStickWaitsForTheFirstSprint) {
    struct Case {
        int mode, level;
        bool stickAtOnce;
    };
    // The two other rows each change one thing, the level or the mode, so the rule must test both
    // and not just the level number.
    for (const Case c : {Case{0, 1, false}, Case{0, 2, true}, Case{1, 1, true}}) {
        Level l(c.mode, c.level);
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.level));
        l.gm->InfoOK();
        EXPECT_EQ(l.active("GameCanvas/Joystick"), c.stickAtOnce);
        EXPECT_TRUE(l.active("GameCanvas/Controls")) << "the run button is always there to press";
        // Hiding and showing again is a second way for the stick to appear, and it must not get
        // round the wait for the sprint.
        l.gm->HideGameGUI();
        l.gm->ShowGameGUI();
        EXPECT_EQ(l.active("GameCanvas/Joystick"), c.stickAtOnce) << "a task's end keeps to the same rule";
    }
    Level l(0, 1);
    auto input = std::make_shared<engine::ScriptedInput>();
    l.world.addInputSource(input);
    l.gm->InfoOK();
    // Pressed for one frame and released for the next, so the controller sees a whole short press.
    input->setButton("Sprint", true);
    l.frames(1);
    input->setButton("Sprint", false);
    l.frames(1);
    EXPECT_TRUE(l.active("GameCanvas/Joystick")) << "the first sprint brings the stick";
    EXPECT_FALSE(l.active("GameCanvas/SprintArrow"));
    l.gm->HideGameGUI();
    l.gm->ShowGameGUI();
    EXPECT_TRUE(l.active("GameCanvas/Joystick")) << "and it stays from then on";
}

TEST(LevelController, ServicesThatChangeNothing) {
    Level l(0, 3);
    l.gm->HideGameGUI();
    // Switching the player object off stands for her sitting in the car.
    l.gm->Player->setActive(false);
    l.gm->ShowGameGUI();
    EXPECT_FALSE(l.world.findByPath("GameCanvas/Joystick")->activeSelf()) << "no controls while she is in the car";
    auto* active = l.gm->object().getComponent<game::PlayerActive>();
    auto* animation = l.gm->Player->getComponent<game::PlayerAnimationC>();
    const engine::ObjectRef before = animation->mainModel;
    // A model number that must be turned down: the current model has to stay the same object.
    active->ChangeModel(4);
    EXPECT_EQ(animation->mainModel, before);
}

TEST(LevelController, TheSirenToggles) {
    Level l(0, 11);
    // The first call takes SirenValue from 0 to 1 and the second back to 0, with the sound and the
    // lights following it.
    l.gm->ChnagePoliceSiren();
    EXPECT_EQ(l.gm->SirenValue, 1);
    EXPECT_TRUE(l.gm->sirenAudiosource->enabled());
    EXPECT_TRUE(l.world.findByPath("PoliceCar/TopLights/RedLight")->activeSelf());
    l.gm->ChnagePoliceSiren();
    EXPECT_EQ(l.gm->SirenValue, 0);
    EXPECT_FALSE(l.gm->sirenAudiosource->enabled());
    EXPECT_FALSE(l.world.findByPath("PoliceCar/TopLights/BlueLight")->activeSelf());
}

TEST(LevelController, TheFadeTakesTwentyOneFramesEachWayAroundASecond) {
    Level l(0, 3);
    auto* group = l.gm->FadeCutSceneImage->object().getComponent<engine::CanvasGroup>();
    l.gm->ImageFade();
    // Alpha grows by 0.05 a frame. The first step comes within the call, so 20 further frames
    // bring the sum to 1.05, which the group holds at 1.
    EXPECT_NEAR(group->alpha(), 0.05f, 1e-5f) << "the first step is taken at once";
    l.frames(20);
    EXPECT_NEAR(group->alpha(), 1.05f > 1.0f ? 1.0f : 1.05f, 1e-4f);
    l.frames(1);  // the 21st wait ends; the 1 s hold begins
    l.seconds(1.0);
    EXPECT_TRUE(l.active("PopupCanvas/FadeCutScene"));
    // 25 frames leave room for the 21 steps back down and a few to spare before the object is
    // switched off.
    l.frames(25);
    EXPECT_FALSE(l.active("PopupCanvas/FadeCutScene")) << "faded out and switched off";
}

// The clock reads 1.9, 2.1, 4.1 and 5.1 s after the arrival, on either side of the level-up and
// then after the payment and the camera's return. Progress starts at 7 so that storing level 4
// would show if it wrongly lowered it.
TEST(LevelController, CompletionRunsOnItsTimelineAndPaysOnce) {
    Level l(0, 3, 7);
    auto& store = l.world.settings();
    auto* entry = l.gm->object().getComponent<game::TriggerScript>();
    entry->StayinParking();
    entry->StayinParking();  // a second arrival must not pay twice
    EXPECT_TRUE(l.active("Player/SuccessCamera"));
    EXPECT_FALSE(l.active("MainCamera"));
    l.seconds(1.9);
    EXPECT_EQ(store.getInt("Level"), 3);
    l.seconds(0.2);
    EXPECT_EQ(store.getInt("Level"), 4) << "the level-up at 2 s";
    EXPECT_EQ(store.getInt("CL_Police"), 7) << "completing an older level keeps the progress";
    // The event counts modes from one: stored mode 0 appears as Mode1, while the level keeps its
    // number 3.
    EXPECT_TRUE(l.log->containsText("Mode1LevelEnd3"));
    l.seconds(2.0);
    EXPECT_EQ(store.getInt("TotalMoney"), 200);
    EXPECT_TRUE(l.active("PopupCanvas/SuccessBox"));
    l.seconds(1.0);
    EXPECT_TRUE(l.active("MainCamera")) << "the on-foot camera returns at 5 s";
    // Both steps are called again by hand after the timeline has run; the money must stay at 200
    // and the end event must not be logged again.
    l.gm->LevelComplete();
    l.gm->ShowSuccessBox();
    EXPECT_EQ(store.getInt("TotalMoney"), 200);
    int ends = 0;
    // Each comparison adds 0 or 1, so ends is the number of log records that mention the event.
    for (const auto& r : l.log->records()) ends += r.message.find("Mode1LevelEnd3") != std::string::npos;
    EXPECT_EQ(ends, 1);
}

TEST(LevelController, EveryFourthLevelAsksForARatingWhileUnrated) {
    struct Case {
        int level;
        int rated;
        bool rateBox;
    };
    // Levels 4 and 8 ask, and 12 would too if it were not already rated. Level 0 divides by four
    // as well but is left out, and 6 is no multiple.
    for (const Case c : {Case{4, 0, true}, Case{8, 0, true}, Case{12, 1, false}, Case{0, 0, false}, Case{6, 0, false}}) {
        Level l(0, c.level);
        // Stored after the level has started, so the box has to read the flag when it is shown and
        // not at level start.
        l.world.settings().setInt("Rated", c.rated);
        l.gm->ShowSuccessBox();
        EXPECT_EQ(l.world.findByPath("PopupCanvas/RateBox")->activeSelf(), c.rateBox) << "level " << c.level;
        EXPECT_EQ(l.world.findByPath("PopupCanvas/SuccessBox")->activeSelf(), !c.rateBox) << "level " << c.level;
    }
}

TEST(LevelController, ACorruptedStoreFallsBackToALevelThatExists) {
    struct Case {
        int mode, level;
        const char* tree;
    };
    // An unknown mode falls back to police level 0 even though police level 3 exists. A level out
    // of range keeps its mode and drops to level 0.
    for (const Case c : {Case{5, 3, "Levels/Police Level 0"}, Case{1, 20, "Levels/Family Level 0"},
                         Case{0, -2, "Levels/Police Level 0"}}) {
        Level l(c.mode, c.level);
        EXPECT_TRUE(l.active(c.tree)) << c.mode << "/" << c.level;
        EXPECT_TRUE(l.log->containsText("does not exist; playing mode"));
    }
}

TEST(LevelController, TheLastFamilyLevelOpensFamilyModeWithoutLoweringProgress) {
    Level l(1, 14, 14);
    l.gm->LevelComplete();
    EXPECT_EQ(l.world.settings().getInt("CL_Family"), 15);
    // Opening family mode gives an empty progress its first value; here 15 is already stored and
    // has to survive.
    l.gm->Completepopup();
    EXPECT_EQ(l.world.settings().getInt("mode_lock_1"), 1);
    EXPECT_EQ(l.world.settings().getInt("CL_Family"), 15);
}

TEST(LevelController, TheLastPoliceLevelOpensFamilyModeForTheLevelSelection) {
    struct Case {
        int level;
        int familyProgress;  // stored before
        int lock, progress;  // expected after the popup
    };
    // Finishing police level 14 sets the lock value to 1 and lifts family progress from 0 to 1,
    // but leaves 6 alone. Level 13 is one short of the last and changes neither.
    for (const Case c : {Case{14, 0, 1, 1}, Case{14, 6, 1, 6}, Case{13, 0, 0, 0}}) {
        Level l(0, c.level, c.level);
        if (c.familyProgress) l.world.settings().setInt("CL_Family", c.familyProgress);
        l.gm->LevelComplete();
        l.gm->Completepopup();
        EXPECT_EQ(l.world.settings().getInt("mode_lock_1"), c.lock) << "police level " << c.level;
        EXPECT_EQ(l.world.settings().getInt("CL_Family"), c.progress) << "police level " << c.level;
    }
}

TEST(SmartCheckpoint, APlainMarkerPassesOnAfterAThirdOfASecond) {
    Level l(0, 3, 0, kMarkers);
    auto* first = l.world.findByPath("Levels/Police Level 3/Marker 1")->getComponent<game::Smart_Checkpoint>();
    // The reference turns false once the object is destroyed, so it can still be asked after the
    // marker has gone, which the plain pointer cannot.
    engine::ObjectRef marker = &first->object();
    // No one walks into the marker here, so the player is set by hand before the task is called.
    first->Player = l.gm->Player;
    first->CheckPointTask();
    l.seconds(0.25);
    EXPECT_TRUE(marker);
    EXPECT_FALSE(l.active("Levels/Police Level 3/Marker 2"));
    // 15 frames have passed and 4 more make 19, so the pass-on has to fall between 0.25 s and
    // about 0.32 s.
    l.frames(4);
    EXPECT_FALSE(marker) << "destroyed once it passed on";
    EXPECT_TRUE(l.active("Levels/Police Level 3/Marker 2"));
}

TEST(SmartCheckpoint, ALastMarkerWithSuccessWaitEndsTheLevelTwoSecondsLater) {
    Level l(0, 4, 0, kMarkers);  // its last marker waits
    auto* last = l.world.findByPath("Levels/Police Level 4/Marker 3")->getComponent<game::Smart_Checkpoint>();
    ASSERT_TRUE(last->success_wait);
    last->object().setActive(true);
    last->Player = l.gm->Player;
    last->CheckPointTask();
    // 2.2 s is just short of the 2.3 s at which the level ends, and the next wait brings the total
    // to 2.4 s.
    l.seconds(2.2);
    EXPECT_FALSE(l.active("Player/SuccessCamera"));
    l.seconds(0.2);
    EXPECT_TRUE(l.active("Player/SuccessCamera")) << "the completion entry at 2.3 s";
    EXPECT_TRUE(l.world.findByPath("Levels/Police Level 4/Marker 3")) << "the marker stays";
}

TEST(SmartCheckpoint, AStillShotTakesOverAtOnePointTwoAndReturnsAfterItsTime) {
    Level l(0, 1, 0, kMarkers);  // marker 2 of level 1 runs a still shot of 2 s
    auto* shot = l.world.findByPath("Levels/Police Level 1/Marker 2")->getComponent<game::Smart_Checkpoint>();
    shot->object().setActive(true);
    shot->Player = l.gm->Player;
    shot->CheckPointTask();
    EXPECT_TRUE(l.active("PopupCanvas/FadeCutScene")) << "the fade starts at once";
    // The checks fall at 1.15, 1.25 and 3.35 s. The shot begins at 1.2 s and lasts 2 s, so the
    // main camera is due back at 3.2 s.
    l.seconds(1.15);
    EXPECT_FALSE(l.active("Levels/Police Level 1/Still camera"));
    l.seconds(0.1);
    EXPECT_TRUE(l.active("Levels/Police Level 1/Still camera"));
    EXPECT_FALSE(l.gm->MainCamera->enabled());
    l.seconds(2.1);
    EXPECT_TRUE(l.gm->MainCamera->enabled());
    EXPECT_TRUE(l.active("Levels/Police Level 1/Marker 3"));
}

TEST(SmartCheckpoint, EndOnTimeLosesToThePassOn) {
    Level l(0, 3, 0, kMarkers);
    auto* first = l.world.findByPath("Levels/Police Level 3/Marker 1")->getComponent<game::Smart_Checkpoint>();
    first->endontime = true;
    // The end time is far later than the pass-on, which destroys the marker after about a third of
    // a second. Waiting 3 s goes past both, so a call that outlived the marker would show up in
    // the log.
    first->endtime = 2.0f;
    first->Player = l.gm->Player;
    first->CheckPointTask();
    l.seconds(3.0);
    EXPECT_TRUE(l.active("Levels/Police Level 3/Marker 2"));
    EXPECT_FALSE(l.log->containsText("MissingReference")) << "the 2 s calls never ran";
}

}  // namespace
