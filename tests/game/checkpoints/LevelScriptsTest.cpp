// The small level scripts: doors that open for passers-by, the endless road,
// delayed and one-time switches, and the one-time highlight of a screen.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/checkpoints/scripts/DestroyItSelf.h"
#include "game/checkpoints/scripts/GameProgression.h"
#include "game/checkpoints/scripts/Generate.h"
#include "game/checkpoints/scripts/OffItself.h"
#include "game/checkpoints/scripts/OnOffEnv.h"
#include "game/checkpoints/scripts/TriggerTag.h"
#include "game/checkpoints/scripts/anim.h"
#include "game/checkpoints/scripts/onaftertime.h"
#include "game/checkpoints/scripts/onbool.h"
#include "game/checkpoints/scripts/ontriigeron.h"

namespace {

// Runs small level scripts in a bare engine world and checks what they leave behind in objects,
// animators and settings. Each test builds a fresh Stage, wires a script's fields by hand before
// the first step, and then lets seconds() drive the triggers and timers. Trigger volumes and
// walkers share the origin unless a test moves them apart, so an entry is noticed without any
// walking. Elapsed time adds up over the seconds() calls of a test, so each group of checks
// belongs to the running total.
constexpr double kFrame = 1.0 / 60.0;

// Member order matters: scope is built from log, so log comes first, and world comes last so that
// it is destroyed first, while the capturing sink is still in place.
struct Stage {
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope{log};
    engine::World world;

    // Adding 0.5 before the cast rounds to whole frames, so a product that lands just under a
    // whole number does not lose one. For 0.1 s this is 6.5 cut to 6 steps.
    void seconds(double s) {
        for (int i = 0, n = static_cast<int>(s * 60.0 + 0.5); i < n; ++i) world.step(kFrame);
    }
    // The object comes back with its trigger box but no script; the caller adds the one under
    // test. Without a position it stays at its parent's or the world's origin.
    engine::Object& volume(const std::string& name, engine::Object* parent = nullptr) {
        engine::Object& o = world.createObject(name, parent);
        auto& box = o.addComponent<engine::BoxCollider>();
        box.IsTrigger = true;
        box.Size = {2, 2, 2};
        return o;
    }
    // Something that walks in: a kinematic body placed inside the volume at `at`.
    engine::Object& walker(const std::string& tag, glm::vec3 at) {
        engine::Object& o = world.createObject(tag + " walker");
        o.setTag(tag);
        o.transform().setPosition(at);
        o.addComponent<engine::BoxCollider>().Size = {0.5f, 0.5f, 0.5f};
        // A kinematic body is not pulled by gravity, so the walker stays in the volume for as long
        // as the test runs.
        o.addComponent<engine::Rigidbody>().IsKinematic = true;
        return o;
    }
    engine::Animator& door(engine::Object& o) {
        auto& animator = o.addComponent<engine::Animator>();
        animator.setController(engine::AnimatorControllerAsset{"door"});
        return animator;
    }
};

// "PlayerCar" is in the table because it begins with "Player": a comparison by prefix would open
// the door for it, and the test would fail.
TEST(LevelScripts, ADoorOpensForThePlayerAndWalkersOnlyAndResetsAfterFourSeconds) {
    struct Case {
        const char* tag;
        bool opens;
    };
    for (const Case c : {Case{"Player", true}, Case{"AI_Bot", true}, Case{"PlayerCar", false}, Case{"Theif", false}}) {
        SCOPED_TRACE(c.tag);
        Stage s;
        engine::Object& doorway = s.world.createObject("Doorway");
        engine::Animator& animator = s.door(doorway);
        engine::Object& light = s.world.createObject("Light");
        light.setActive(false);
        engine::Object& sign = s.world.createObject("Sign");
        // The animator sits on the volume's parent and is not handed to the script, so the "Open"
        // check also covers that the script reaches the door above it.
        auto& env = s.volume("Volume", &doorway).addComponent<game::OnOffEnv>();
        env.OpenDoor = true;
        env.OnObject = {&light};
        env.OffObject = {&sign};
        s.walker(c.tag, {0, 0, 0});
        s.seconds(0.1);
        EXPECT_EQ(animator.getBool("Open"), c.opens);
        EXPECT_EQ(light.activeSelf(), c.opens);
        EXPECT_EQ(sign.activeSelf(), !c.opens);
        // This makes 4.1 s in all, just past the four-second reset. The walker never leaves the
        // volume, so the reset has to come from time and not from an exit.
        s.seconds(4.0);
        EXPECT_FALSE(animator.getBool("Open"));
        EXPECT_FALSE(animator.getBool("Close"));
    }
}

TEST(LevelScripts, TheRoadPiecesTakeTurns) {
    Stage s;
    // Each piece is 50 long: Start keeps the piece's own origin and Joint sits 50 further along z.
    // A piece's position can therefore be compared directly with the joint it was moved to.
    auto piece = [&](const char* name, float z) -> engine::Object& {
        engine::Object& p = s.world.createObject(name);
        p.transform().setPosition({0, 0, z});
        s.world.createObject("Start", &p);
        s.world.createObject("Joint", &p).transform().setLocalPosition({0, 0, 50});
        return p;
    };
    engine::Object& a = piece("A", -50);
    engine::Object& b = piece("B", 0);
    engine::Object& trigger = s.volume("Trigger");
    auto& road = trigger.addComponent<game::Generate>();
    // Patch is the piece to be moved next and Currunt_Patch the one whose joint it goes to. B
    // stands at 0 with its joint at 50, so A jumps from -50 to 50 and the two fields swap.
    road.Patch = &a;
    road.Currunt_Patch = &b;
    s.walker("Player", {0, 0, 0});
    s.seconds(0.1);
    EXPECT_EQ(a.transform().position(), glm::vec3(0, 0, 50)) << "A goes to B's joint";
    EXPECT_EQ(road.Currunt_Patch.get(), &a);
    EXPECT_EQ(road.Patch.get(), &b);
    // Called directly, since the walker is already inside and causes no second entry. With the
    // roles swapped, A at 50 has its joint at 100, and B goes there.
    road.Get_Patch();
    EXPECT_EQ(b.transform().position(), glm::vec3(0, 0, 100)) << "then B to A's joint";
}

// The scripts share one clock, read at 0.1, 0.6, 1.6, 2.1, 3.1 and 5.1 s. Each reading falls just
// after one deadline and before the next, so changing one wait shifts every later check.
TEST(LevelScripts, TimedSwitchesActOnTime) {
    Stage s;
    engine::Object& item = s.world.createObject("Item");
    item.setActive(false);
    engine::Object& later = s.world.createObject("Later");
    later.addComponent<game::onaftertime>().time = 2.0f;
    later.getComponent<game::onaftertime>()->obj = &item;
    engine::Object& fading = s.world.createObject("Fading");
    auto& off = fading.addComponent<game::OffItself>();
    off.time = 1.5f;
    engine::Object& shortLived = s.world.createObject("Short lived");
    shortLived.addComponent<game::DestroyItSelf>();  // 3 s unless told
    engine::Object& jail = s.world.createObject("Jail door");
    auto& jailAnimator = s.door(jail);
    // Switched off beforehand, so that finding it enabled later can only be the script's work.
    jailAnimator.setEnabled(false);
    s.world.createObject("Jail").addComponent<game::anim>().jaildoor2 = &jail;
    engine::Object& sliding = s.world.createObject("Sliding door");
    auto& slidingAnimator = s.door(sliding);
    s.world.createObject("Mover").addComponent<game::onbool>().Door = &sliding;

    s.seconds(0.1);
    EXPECT_TRUE(slidingAnimator.getBool("move"));
    EXPECT_FALSE(jailAnimator.enabled());
    s.seconds(0.5);
    EXPECT_TRUE(jailAnimator.enabled()) << "half a second after start";
    // At 1.6 s the 1.5 s switch has acted and the 2 s one has not. OffItself is expected to
    // disable its own component as well as its object.
    s.seconds(1.0);
    EXPECT_FALSE(fading.activeSelf());
    EXPECT_FALSE(off.enabled());
    EXPECT_FALSE(item.activeSelf());
    s.seconds(0.5);
    EXPECT_TRUE(item.activeSelf());
    EXPECT_TRUE(s.world.findByPath("Short lived"));
    s.seconds(1.0);
    EXPECT_FALSE(s.world.findByPath("Short lived"));
    EXPECT_TRUE(slidingAnimator.getBool("move"));
    s.seconds(2.0);
    EXPECT_FALSE(slidingAnimator.getBool("move")) << "5 s after start";
}

TEST(LevelScripts, VolumesThatActOnTheirTags) {
    Stage s;
    engine::Object& item = s.world.createObject("Item");
    item.setActive(false);
    engine::Object& once = s.volume("Once");
    once.addComponent<game::ontriigeron>().item = &item;
    // Moved 10 away so that the player standing in the sweeper does not set this one off during
    // the first half of the test.
    once.transform().setPosition({10, 0, 0});
    s.volume("Sweeper").addComponent<game::TriggerTag>();
    engine::Object& pagal = s.walker("pagal", {0, 0, 0});
    // Both walkers stand inside the same sweeper, so only the tag can explain why one is switched
    // off and the other is not.
    engine::Object& player = s.walker("Player", {0.3f, 0, 0});
    s.seconds(0.1);
    EXPECT_FALSE(pagal.activeSelf());
    EXPECT_TRUE(player.activeSelf());
    EXPECT_FALSE(item.activeSelf());
    player.transform().setPosition({10, 0, 0});
    s.seconds(0.1);
    EXPECT_TRUE(item.activeSelf());
    // The volume leaves two traces of having fired: the stored flag and its own removal from the
    // world.
    EXPECT_EQ(s.world.settings().getInt("spr"), 1);
    EXPECT_FALSE(s.world.findByPath("Once"));
}

TEST(LevelScripts, TheHighlightShowsOnceAcrossRuns) {
    // The stored flag stands in for earlier runs: 0 is a first run and 1 a later one. Each pass
    // has its own Stage, so nothing else carries over.
    for (const int stored : {0, 1}) {
        SCOPED_TRACE("flag " + std::to_string(stored));
        Stage s;
        s.world.settings().setInt("menu_hint", stored);
        engine::Object& screen = s.world.createObject("Screen");
        engine::Object& dim = s.world.createObject("Dim", &screen);
        dim.addComponent<engine::Image>();
        dim.setActive(false);
        engine::Object& above = s.world.createObject("Above dim", &screen);
        engine::Object& play = s.world.createObject("Play", &screen);
        auto& playButton = play.addComponent<engine::Button>();
        engine::Object& other = s.world.createObject("Settings", &screen);
        auto& otherButton = other.addComponent<engine::Button>();
        auto& hint = s.world.createObject("Hint").addComponent<game::GameProgression>();
        hint.key = "menu_hint";
        hint.SetPatent = true;
        hint.parent = &above;
        hint.Main_btns = &playButton;
        hint.Extra_btns = {&otherButton};
        hint.fade = dim.getComponent<engine::Image>();
        s.seconds(0.1);
        const bool shown = stored == 0;
        EXPECT_EQ(dim.activeSelf(), shown);
        EXPECT_EQ(otherButton.interactable(), !shown);
        // While the highlight shows, the main button is moved under "Above dim", a later sibling
        // of the dimming image; otherwise it keeps its old parent. It can be pressed in both
        // cases, unlike the extra button.
        EXPECT_EQ(play.transform().parent() == &above.transform(), shown);
        EXPECT_EQ(playButton.interactable(), true);
        EXPECT_EQ(s.world.settings().getInt("menu_hint"), 1);
    }
}

}  // namespace
