// The fight fixture: three scorpions close in on the player and sting her;
// she strikes back with "Fire1". Winning counts each scorpion off once and
// completes the level; losing opens the failure popup once.

#include <gtest/gtest.h>

#include "CharactersTestWorld.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Slider.h"
#include "game/characters/AttackBehaviour.h"
#include "game/characters/EnemyAttack.h"
#include "game/characters/HealthBehaviour.h"
#include "game/characters/PlayerFind.h"
#include "game/characters/PlayerHealthBehaviour.h"
#include "game/core/QuestGame.h"

using namespace chartest;

namespace {

// Each test starts with load(), which fills player; before that the pointer is null and health()
// would read through it. It is a raw pointer, so it is of use only while her object exists: the
// losing test looks her up by path once she is due to go.
class FightWorld : public CharacterWorld {
protected:
    void load() {
        ASSERT_TRUE(world.loadSceneNow("CharactersFight"));
        run(1);
        player = world.findByPath("Player");
        ASSERT_TRUE(player);
    }
    // Looked up afresh on each call with i from 1 to 3, and null once that scorpion has left the
    // world, so a test that kills one must not read through the result afterwards.
    engine::Object* scorpion(int i) { return world.findByPath("Fight/Scorpion " + std::to_string(i)); }
    game::PlayerHealthBehaviour& health() { return *player->getComponent<game::PlayerHealthBehaviour>(); }
    // One full press: a frame with the button down, then a frame with it up. The second frame lets
    // the next call count as a new press; each call therefore costs two frames of game time.
    void strike() {
        input->setButton("Fire1", true);
        run(1);
        input->setButton("Fire1", false);
        run(1);
    }
    engine::Object* player = nullptr;
};

// A scorpion counts as live only if its path still resolves and the object is not already marked
// destroyed. The second test matters in the frame of a kill, when a destroyed object may still be
// found by path.
int liveScorpions(engine::World& world) {
    int n = 0;
    for (int i = 1; i <= 3; ++i)
        if (engine::Object* o = world.findByPath("Fight/Scorpion " + std::to_string(i)); o && !o->isDestroyed()) ++n;
    return n;
}

// Bodies are looked for among the root objects by name, so this relies on a body being created at
// the top level and not under "Fight".
int deadBodies(engine::World& world) {
    int n = 0;
    for (engine::Object* root : world.roots())
        if (root->name() == "Dead scorpion" && !root->isDestroyed()) ++n;
    return n;
}

TEST_F(FightWorld, SheWinsWithFire1AndTheLastScorpionCompletesTheLevel) {
    load();
    auto* quest = world.findByPath("GameManager")->getComponent<game::QuestGame>();
    EXPECT_EQ(quest->value, 3);
    // They close in; she strikes whenever one stands in front of her.
    ASSERT_TRUE(runUntil([&] { return glm::distance(scorpion(1)->transform().position(), player->transform().position()) <= 2.05f; }, 6));
    auto* bar = world.findByPath("Hud/Scorpion 1 health")->getComponent<engine::Slider>();
    strike();
    EXPECT_TRUE(bar->object().activeSelf()) << "the bar shows once it is hurt";
    EXPECT_FLOAT_EQ(bar->value(), 65.0f);

    // Bodies disappear after two seconds, so the highest number seen at once is kept during the
    // fight; a count taken after the later wait finds none. The loop gives up after 60 rounds of
    // 20 frames, 20 s at 60 frames a second.
    int bodiesSeen = 0;
    for (int i = 0; i < 60 && liveScorpions(world) > 0; ++i) {
        strike();
        // strike() already took 2 frames, and 18 more make 20 frames, or 0.33 s, between one press
        // and the next.
        run(18);  // a press every 0.33 s: past her 0.3 s between strikes
        bodiesSeen = std::max(bodiesSeen, deadBodies(world));
    }
    ASSERT_EQ(liveScorpions(world), 0) << "she did not bring them all down";
    EXPECT_GT(health().health, 0.0f);
    EXPECT_EQ(quest->value, 0);
    // The texts must match the logged ones letter for letter, spelling included. The count goes 3,
    // 2, 1, 0 and each value reached is logged exactly once, with the last one worded differently.
    EXPECT_EQ(log->count("Remaning Enemies2"), 1u);
    EXPECT_EQ(log->count("Remaning Enemies1"), 1u);
    EXPECT_EQ(log->count("All enemies Dead"), 1u);
    EXPECT_GE(bodiesSeen, 1);
    EXPECT_FALSE(bar->object().activeSelf()) << "a dead scorpion's bar is hidden";
    EXPECT_FLOAT_EQ(bar->value(), 0.0f);

    // The level ends on the completion timeline.
    EXPECT_TRUE(world.findByPath("Player/SuccessCamera")->activeSelf());
    // One wait serves two checks: it outlasts the completion timeline, and since the last scorpion
    // fell before it began, 4.1 s is also more than the two seconds a body stays.
    seconds(4.1);
    EXPECT_EQ(world.settings().getInt("TotalMoney"), 200);
    EXPECT_EQ(world.settings().getInt("Level"), 1);
    EXPECT_TRUE(world.findByPath("PopupCanvas/SuccessBox")->activeSelf());
    EXPECT_FALSE(world.findByPath("PopupCanvas/FailedBox")->activeSelf());
    EXPECT_EQ(deadBodies(world), 0) << "the bodies go after their two seconds";
    EXPECT_FALSE(anyError());
}

TEST_F(FightWorld, TheDeathBodyPlaysItsClipSlowlyWhereTheScorpionStood) {
    load();
    engine::Object* s1 = scorpion(1);
    s1->getComponent<game::HealthBehaviour>()->health = 30;  // one strike's worth
    ASSERT_TRUE(runUntil([&] { return glm::distance(s1->transform().position(), player->transform().position()) <= 2.05f; }, 6));
    // Position and rotation are copied before the blow, because the scorpion itself is gone by the
    // time the body could be compared with it.
    const glm::vec3 at = s1->transform().position();
    const glm::quat turn = s1->transform().rotation();
    // strike() is not used here, since it would run a second frame. The body has to be found and
    // measured right after the frame of the blow; the released button is seen by the run(1)
    // further down.
    input->setButton("Fire1", true);
    run(1);
    input->setButton("Fire1", false);
    engine::Object* body = nullptr;
    for (engine::Object* root : world.roots())
        if (root->name() == "Dead scorpion") body = root;
    ASSERT_TRUE(body);
    EXPECT_LT(glm::distance(body->transform().position(), at), 0.05f);
    // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1
    // for equal turns; the absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(body->transform().rotation(), turn)), 1.0f, 1e-3f);
    auto* clips = body->getComponent<engine::Animation>();
    EXPECT_FLOAT_EQ(clips->speed("Scorpion_die"), 0.3f);
    run(1);
    EXPECT_EQ(world.findByPath("Fight/Scorpion 1"), nullptr) << "the scorpion is gone";
    // The reference turns false when the object is destroyed, whereas the raw pointer would be
    // left dangling and could not be tested.
    engine::ObjectRef bodyRef = body;
    // With the single frame above, this stops about 1.92 s after the body appeared, and the next
    // 0.2 s brings it to about 2.12 s, one check on each side of the two seconds.
    seconds(1.9);
    EXPECT_TRUE(bodyRef) << "still there before its two seconds";
    seconds(0.2);
    EXPECT_FALSE(bodyRef) << "removed after destroytime";
}

TEST_F(FightWorld, AScorpionIsCountedOffOnceHoweverOftenItIsStruck) {
    load();
    auto* quest = world.findByPath("GameManager")->getComponent<game::QuestGame>();
    auto* hb = scorpion(2)->getComponent<game::HealthBehaviour>();
    // Two strikes in one frame, then one more at the body before it is gone.
    hb->TakeDamage(100);
    // No frame runs between these calls, so the second lethal blow reaches a scorpion that is
    // already dead but not yet removed. The count must go from 3 to 2 and stay there.
    hb->TakeDamage(100);
    EXPECT_EQ(quest->value, 2);
    hb->TakeDamage(5);
    run(1);
    EXPECT_EQ(quest->value, 2);
    EXPECT_EQ(log->count("Remaning Enemies2"), 1u);
    EXPECT_EQ(log->count("Remaning Enemies1"), 0u);
    EXPECT_EQ(deadBodies(world), 1) << "one body, not one per strike";
    EXPECT_FALSE(log->contains("All enemies Dead"));
}

TEST_F(FightWorld, StungDownTheFailurePopupOpensOnce) {
    load();
    auto& rec = *engine::audio(world).recording();
    // Once they stand round her, they sting without a pause (every frame).
    ASSERT_TRUE(runUntil([&] { return glm::distance(scorpion(3)->transform().position(), player->transform().position()) <= 2.05f; }, 8));
    for (int i = 1; i <= 3; ++i) scorpion(i)->getComponent<game::EnemyAttack>()->attackwait = 0.0f;
    ASSERT_TRUE(runUntil([&] { return health().dead(); }, 30)) << "the scorpions never brought her down";
    EXPECT_LE(health().health, 0.0f);
    EXPECT_GT(rec.count("sfx/hit"), 0u);
    auto* gm = game::GameManager::Instance.get();
    EXPECT_FALSE(gm->MainCamera->object().activeSelf()) << "the on-foot camera goes";
    EXPECT_EQ(rec.count("sfx/fail"), 1u);
    EXPECT_FALSE(world.findByPath("Hud/HealthBack/HealthBar")->activeSelf()) << "with a background the bar is emptied and hidden";
    EXPECT_FLOAT_EQ(world.findByPath("Hud/HealthBack/HealthBar")->getComponent<engine::Image>()->fillAmount(), 0.0f);

    // Stings in the 0.2 s before she goes change nothing: they still land, every frame now.
    const std::size_t stingsBefore = rec.count("sfx/hit");
    // Six frames are 0.1 s, half of the 0.2 s she still has. The 0.15 s further down brings the
    // total to 0.25 s, past her removal.
    run(6);
    EXPECT_GT(rec.count("sfx/hit"), stingsBefore + 3) << "the scorpions kept stinging";
    EXPECT_EQ(rec.count("sfx/fail"), 1u);
    int downs = 0;
    for (engine::Object* root : world.roots())
        if (root->name() == "Player down") ++downs;
    EXPECT_EQ(downs, 1);
    seconds(0.15);
    EXPECT_EQ(world.findByPath("Player"), nullptr) << "her object goes 0.2 s after she falls";

    // Counted from her fall, 0.1 + 0.15 + 2.5 gives 2.75 s, so the popup must still be closed;
    // another 0.4 s makes 3.15 s and it must be open.
    seconds(2.5);
    EXPECT_FALSE(world.findByPath("PopupCanvas/FailedBox")->activeSelf());
    seconds(0.4);
    EXPECT_TRUE(world.findByPath("PopupCanvas/FailedBox")->activeSelf()) << "3 s after the failure sound";
    EXPECT_EQ(rec.count("sfx/fail"), 1u);

    // With her gone the scorpions wait, idle, without an error.
    seconds(2);
    for (int i = 1; i <= 3; ++i) {
        auto* clips = scorpion(i)->transform().find("Model")->object().getComponent<engine::Animation>();
        EXPECT_EQ(clips->currentClip(), "Scorpion_idle") << i;
    }
    EXPECT_FALSE(anyError());
}

}  // namespace
