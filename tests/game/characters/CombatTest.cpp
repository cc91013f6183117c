// The combat pieces one at a time: the player's strike on "Fire1" (ray
// length, damage, the wait between strikes), an enemy's strike, the health
// bars, health that starts at nothing, the chase thresholds and the stick-driven mover.

#include <gtest/gtest.h>

#include <cmath>

#include "CharactersTestWorld.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/ui/Image.h"
#include "game/characters/AttackBehaviour.h"
#include "game/characters/AwayFromPlayer.h"
#include "game/characters/EnemyAnimations.h"
#include "game/characters/EnemyAttack.h"
#include "game/characters/EnemyMove.h"
#include "game/characters/HealthBehaviour.h"
#include "game/characters/PlayerFind.h"
#include "game/characters/PlayerHealthBehaviour.h"
#include "game/characters/RunFromPlayer.h"
#include "game/core/QuestGame.h"

using namespace chartest;

namespace {

// Builds small scenes in a stepped world, drives them with simulated input or direct calls, and
// checks health, position, clips, sounds and log warnings after a counted number of frames. The
// fixtures put the player at the origin and her opponents on the +Z axis, so a distance in a test
// is simply a z value. Components are configured first and then stepped, because several checks
// depend on work done at start. Frame counts stand in for time at 60 frames a second, so a wait of
// 0.5 s is 30 frames.
class CombatWorld : public CharacterWorld {
protected:
    // The player at the origin facing +Z, with her strike.
    game::AttackBehaviour& striker(int range, int damage, float wait) {
        engine::Object& p = player({0, 0, 0});
        auto& a = p.addComponent<game::AttackBehaviour>();
        a.hitRange = range;
        a.attackDamage = damage;
        a.attackwait = wait;
        return a;
    }
    // An enemy's body `at`, facing the player at the origin.
    engine::Object& enemyBody(glm::vec3 at, const std::string& tag = "Enemy") {
        engine::Object& e = world.createObject("Enemy");
        e.setTag(tag);
        e.transform().setPosition(at);
        e.transform().lookAt({0, 0, 0});
        auto& box = e.addComponent<engine::BoxCollider>();
        box.Size = {1.0f, 1.2f, 1.0f};
        box.Centre = {0, 0.6f, 0};
        return e;
    }
    // Takes two frames: one with the button down and one with it up again. The second frame
    // matters, because a strike needs a fresh press and a button left down would hide the next
    // one.
    void press(const char* button) {
        input->setButton(button, true);
        run(1);
        input->setButton(button, false);
        run(1);
    }
};

// --- The player's strike ------------------------------------------------------

struct StrikeCase {
    const char* name;
    float enemyAt;  // metres in front of her (to the enemy's centre; its front is 0.5 nearer)
    int range;
    int damage;
    int health;
    // Compared only when the enemy survives, so a killing case can list 0 even where the damage
    // exceeds what was left.
    int healthAfter;
    bool dead;
};

class PlayerStrike : public CombatWorld, public ::testing::WithParamInterface<StrikeCase> {};

TEST_P(PlayerStrike, Fire1StrikesAlongHerRayForItsDamage) {
    const StrikeCase& c = GetParam();
    flatGround();
    striker(c.range, c.damage, 0.5f);
    engine::Object& e = enemyBody({0, 0, c.enemyAt});
    auto& hb = e.addComponent<game::HealthBehaviour>();
    hb.health = c.health;
    // Both handles are taken before the strike because a kill destroys the object, and after that
    // the plain references e and hb must not be touched. The object handle then tests false, which
    // is how the kill is seen.
    engine::ObjectRef enemy = &e;
    engine::Ref<game::HealthBehaviour> health = &hb;
    run(2);
    press("Fire1");
    EXPECT_EQ(static_cast<bool>(enemy), !c.dead) << "a dead enemy's object goes";
    // A dead enemy's health component went with its object, so it is read only for survivors.
    if (!c.dead) EXPECT_EQ(health->health, c.healthAfter);
}

// Reach is measured to the box's front face. An enemy at 1.2 has its front at 0.7, inside a ray of
// 1; at 1.6 the front is at 1.1 and the ray falls short; at 2.8 it is at 2.3, inside a ray of 3.
// The killing pair covers damage equal to the health left (40 of 40) and damage beyond it (90 of
// 40).
INSTANTIATE_TEST_SUITE_P(
    Strikes, PlayerStrike,
    ::testing::Values(StrikeCase{"WithinReach", 1.2f, 1, 30, 100, 70, false},
                      StrikeCase{"JustOutOfReach", 1.6f, 1, 30, 100, 100, false},
                      StrikeCase{"LongerRayReaches", 2.8f, 3, 30, 100, 70, false},
                      StrikeCase{"ExactlyZeroKills", 1.2f, 1, 40, 40, 0, true},
                      StrikeCase{"MoreThanLeftKills", 1.2f, 1, 90, 40, 0, true},
                      StrikeCase{"NoDamageNoHarm", 1.2f, 1, 0, 100, 100, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CombatWorld, APressDuringTheStrikesWaitIsNotASecondStrike) {
    flatGround();
    game::AttackBehaviour& a = striker(2, 10, 0.5f);
    engine::Object& e = enemyBody({0, 0, 1.5f});
    auto& hb = e.addComponent<game::HealthBehaviour>();
    run(2);
    press("Fire1");
    EXPECT_TRUE(a.attack);
    EXPECT_EQ(hb.health, 90);
    // Ten frames plus the two of the first press come to about 0.2 s, well inside the wait of 30
    // frames.
    run(10);
    press("Fire1");
    EXPECT_EQ(hb.health, 90) << "still within the 0.5 s of the last strike";
    // Brings the total to about 34 frames since the first strike, just past the wait. The ignored
    // press came around frame 12, so had it restarted the wait, attack would still be true here
    // until about frame 42.
    run(20);
    EXPECT_FALSE(a.attack) << "AttackWait clears it after attackwait";
    input->setButton("Fire1", true);
    run(30);
    EXPECT_EQ(hb.health, 80) << "holding the button is one strike";
    input->setButton("Fire1", false);
    run(1);
}

// Takes the same body through two refusals: first the wrong tag with health present, then the
// right tag with the health removed.
TEST_F(CombatWorld, StrikesMissWhatIsNotAnEnemyAndCountNothingWithoutHealth) {
    flatGround();
    striker(2, 50, 0.1f);
    engine::Object& crate = enemyBody({0, 0, 1.5f}, "Untagged");
    auto& hb = crate.addComponent<game::HealthBehaviour>();
    run(2);
    press("Fire1");
    EXPECT_EQ(hb.health, 100) << "only objects tagged Enemy are hurt";
    // With the tag now right, the strike gets past the tag check and has to cope with finding no
    // health component.
    crate.setTag("Enemy");
    world.destroy(hb);
    // Outlasts the 0.1 s wait, which is 6 frames; otherwise the second press would be ignored and
    // the check would prove nothing.
    run(10);
    press("Fire1");  // an enemy without health: nothing happens, nothing breaks
    EXPECT_FALSE(anyError());
}

// Zero health is noticed at start but does not kill; death is decided when a hit lands, here one
// of a single point. The fall must also complete without a level controller or a death body,
// leaving a warning for each.
TEST_F(CombatWorld, AnEnemyStartingWithNoHealthWarnsAndFallsAtTheFirstHit) {
    flatGround();
    striker(2, 1, 0.1f);
    engine::Object& e = enemyBody({0, 0, 1.5f});
    e.addComponent<game::HealthBehaviour>().health = 0;
    engine::ObjectRef ref = &e;
    run(2);
    EXPECT_TRUE(warned("starts with health 0"));
    EXPECT_TRUE(ref) << "it is not struck down by being loaded";
    press("Fire1");
    EXPECT_FALSE(ref);
    EXPECT_TRUE(warned("no level controller with a QuestGame"));
    EXPECT_TRUE(warned("no DeathBody"));
}

TEST_F(CombatWorld, InLevelFourTheThirdScorpionComesOutWhenOneIsLeft) {
    flatGround();
    // The level controller of level 4, with only what counting enemies off needs.
    engine::Object& level = world.createObject("Level");
    auto& gm = level.addComponent<game::GameManager>();
    // Disabled, the manager serves here as a holder for the level ID and as the link through which
    // the health components reach the QuestGame on the same object.
    gm.setEnabled(false);
    gm.ID = 4;
    game::GameManager::Instance = &gm;
    auto& quest = level.addComponent<game::QuestGame>();
    striker(2, 100, 0.1f);
    // All three stand on one spot. Whichever active enemy the ray meets first falls to the 100
    // damage, and the other is still within reach for the next press, so the test does not depend
    // on which goes first.
    engine::Object& first = enemyBody({0, 0, 1.5f});
    engine::Object& second = enemyBody({0, 0, 1.5f});
    engine::Object& third = enemyBody({0, 0, 1.5f});
    // The third is held back inactive but still belongs to the list, so the count starts at 3. The
    // falls then take it to 2, with the third still hidden, and to 1, which brings it out.
    third.setActive(false);
    for (engine::Object* e : {&first, &second, &third}) e->addComponent<game::HealthBehaviour>().GM = &gm;
    // The list is indexed by level ID, so it needs five entries for index 4 to exist. It is filled
    // before the first frames because the starting count is taken from it.
    quest.QID.resize(5);
    quest.QID[4].Enemies = {&first, &second, &third};
    run(2);
    EXPECT_EQ(quest.value, 3);
    press("Fire1");
    EXPECT_EQ(quest.value, 2);
    EXPECT_TRUE(log->contains("Remaning Enemies2"));
    EXPECT_FALSE(third.activeSelf());
    run(10);
    press("Fire1");
    EXPECT_EQ(quest.value, 1);
    EXPECT_TRUE(log->contains("Remaning Enemies1"));
    EXPECT_TRUE(third.activeSelf()) << "the last one comes out when one is left";
    EXPECT_FALSE(anyError());
}

// --- An enemy's strike --------------------------------------------------------------

struct StingCase {
    const char* name;
    const char* targetTag;
    bool withHealth;
    int range;
    // The target stays at the origin and the attacker is placed this far away, looking back at it.
    float targetAt;
    // Harm and sound are separate expectations because they part ways: a target tagged Player but
    // lacking health still triggers the sound, though there is nothing to reduce.
    bool hurt;
    bool sound;
};

class EnemyStrike : public CombatWorld, public ::testing::WithParamInterface<StingCase> {};

TEST_P(EnemyStrike, HurtsThePlayerOrAnAllyItsRayMeets) {
    const StingCase& c = GetParam();
    flatGround();
    engine::Object& target = player({0, 0, 0});
    target.setTag(c.targetTag);
    game::PlayerHealthBehaviour* health = nullptr;
    if (c.withHealth) health = &target.addComponent<game::PlayerHealthBehaviour>();
    engine::Object& e = world.createObject("Scorpion");
    e.transform().setPosition({0, 0, c.targetAt});
    e.transform().lookAt({0, 0, 0});
    // Keeps the source from playing by itself when enabled, so the count below reflects the
    // strike.
    e.addComponent<engine::AudioSource>().PlayOnEnable = false;
    auto& sting = e.addComponent<game::EnemyAttack>();
    sting.hitRange = c.range;
    sting.attackDamage = 15;
    sting.AttackSound = engine::AudioClipAsset{"sfx/hit"};
    run(2);
    // Calls the strike directly, so no chaser, timer or clip has a say in whether it lands.
    sting.f_Attack();
    if (health) EXPECT_FLOAT_EQ(health->health, c.hurt ? 85.0f : 100.0f);
    EXPECT_EQ(engine::audio(world).recording()->count("sfx/hit"), c.sound ? 1u : 0u);
    EXPECT_FALSE(anyError());
}

// At 2.0 m the near side of the capsule is 1.6 m away, so a range of 2 meets it and a range of 1
// does not. A hit takes 15 from 100 and leaves 85.
INSTANTIATE_TEST_SUITE_P(
    Stings, EnemyStrike,
    ::testing::Values(StingCase{"ThePlayerInReach", "Player", true, 2, 2.0f, true, true},
                      StingCase{"AnAllyInReach", "Ally", true, 2, 2.0f, true, true},
                      // Her capsule's near side is 0.4 m nearer than her centre.
                      StingCase{"ThePlayerOutOfReach", "Player", true, 1, 2.0f, false, false},
                      StingCase{"SomeoneElse", "Untagged", true, 2, 2.0f, false, false},
                      StingCase{"APlayerWithoutHealth", "Player", false, 2, 2.0f, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The player's health bar --------------------------------------------------------

TEST_F(CombatWorld, WithoutABackgroundTheBarKeepsItsLastFillWhenSheFalls) {
    engine::Object& p = player({0, 0, 0});
    auto& h = p.addComponent<game::PlayerHealthBehaviour>();
    engine::Object& barObject = world.createObject("Bar");
    auto& bar = barObject.addComponent<engine::Image>();
    h.HealthBar = &bar;
    // Lets the component start before it takes damage.
    run(1);
    h.TakeDamage(30);
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.7f);
    // 70 less 90 leaves -20. The health value itself is not clamped; only the fill derived from it
    // stops at 0.
    h.TakeDamage(90);
    EXPECT_TRUE(h.dead());
    EXPECT_FLOAT_EQ(h.health, -20.0f);
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.0f) << "below 0 shows as empty";
    EXPECT_TRUE(barObject.activeSelf()) << "only a bar with a background is hidden";
    EXPECT_TRUE(warned("no level controller to fail the level"));
}

// A fill is a share of full health, and dividing by a full health of 0 would give infinity or NaN.
// NaN is the awkward one, since its comparisons are false and it can slip through a clamp, so it
// is checked for by name.
TEST_F(CombatWorld, AFullHealthOfZeroWarnsAndTheBarShowsEmptyNotNaN) {
    engine::Object& p = player({0, 0, 0});
    auto& h = p.addComponent<game::PlayerHealthBehaviour>();
    h.MaxHealth = 0.0f;
    engine::Object& barObject = world.createObject("Bar");
    auto& bar = barObject.addComponent<engine::Image>();
    h.HealthBar = &bar;
    run(1);
    EXPECT_TRUE(warned("MaxHealth 0.000000 cannot fill a bar"));
    h.TakeDamage(10);
    EXPECT_FALSE(std::isnan(bar.fillAmount()));
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.0f);
}

// --- Chasers -------------------------------------------------------------------------

struct ReachCase {
    int detect, maxDist, expected;
};

// A DetectDistance below MaxDist becomes MaxDist + 2, so 5 with 10 gives 12 and 0 with 3 gives 5.
// Equal or larger values stay as they are: 10 with 10 remains 10. The three chasing components
// must agree on this rule.
TEST_F(CombatWorld, AReachBelowMaxDistIsRaisedAtStart) {
    const ReachCase cases[] = {{5, 10, 12}, {10, 10, 10}, {11, 10, 11}, {0, 3, 5}, {30, 10, 30}};
    engine::Object& p = player({0, 0, 0});
    for (const ReachCase& c : cases) {
        engine::Object& o = world.createObject("Chaser");
        auto& find = o.addComponent<game::PlayerFind>();
        auto& away = o.addComponent<game::AwayFromPlayer>();
        auto& flee = o.addComponent<game::RunFromPlayer>();
        // Set before the first frame, because the raise happens at start.
        find.DetectDistance = away.DetectDistance = flee.DetectDistance = c.detect;
        find.MaxDist = away.MaxDist = flee.MaxDist = c.maxDist;
        find.Player = away.Player = flee.Player = &p;
        // Selects the Animator mode; the clip-list mode would want a model with clips, which this
        // bare object lacks.
        away.b_Animator = true;
        run(1);
        EXPECT_EQ(find.DetectDistance, c.expected) << c.detect << " with MaxDist " << c.maxDist;
        EXPECT_EQ(away.DetectDistance, c.expected);
        EXPECT_EQ(flee.DetectDistance, c.expected);
        world.destroy(o);
        run(1);
    }
}

// Adds a complete chaser to the scene: a model with clips, the names of those clips, a strike, and
// the component that pursues. Tests supply the Player themselves, so a chaser without one can be
// tried too.
class ChaserWorld : public CombatWorld {
protected:
    // A clip-list chaser `at` on the Z axis, facing away, with its strike.
    game::PlayerFind& chaser(float z, float attackwait) {
        engine::Object& o = world.createObject("Scorpion");
        o.transform().setPosition({0, 0, z});
        engine::Object& model = world.createObject("Model", &o);
        model.setActive(false);  // its clips are bound when it comes on
        auto& clips = model.addComponent<engine::Animation>();
        for (const char* n : {"Scorpion_idle", "Scorpion_run", "Scorpion_attack"})
            clips.Clips.push_back(engine::AnimationClipAsset{std::string("enemies/") + n});
        model.setActive(true);
        auto& names = o.addComponent<game::EnemyAnimations>();
        names.mainModel = &model;
        names.idle = engine::AnimationClipAsset{"enemies/Scorpion_idle"};
        names.run = engine::AnimationClipAsset{"enemies/Scorpion_run"};
        names.attack = engine::AnimationClipAsset{"enemies/Scorpion_attack"};
        auto& sting = o.addComponent<game::EnemyAttack>();
        sting.attackwait = attackwait;
        // Longer than MinDist below, so a chaser that has stopped at 2 m can still reach her.
        sting.hitRange = 3;
        sting.attackDamage = 1;
        sting.mainModel = &model;
        auto& find = o.addComponent<game::PlayerFind>();
        find.mainModel = &model;
        find.DetectDistance = 12;
        find.MinDist = 2;
        find.MoveSpeed = 3;
        return find;
    }
    // Needs mainModel to be set and to carry an Animation; neither is checked.
    engine::Animation& clipsOf(game::PlayerFind& f) { return *f.mainModel->getComponent<engine::Animation>(); }
};

TEST_F(ChaserWorld, FarItIdlesWithinReachItClosesInAndWithinMinDistItStrikes) {
    flatGround();
    engine::Object& p = player({0, 0, 0});
    auto& h = p.addComponent<game::PlayerHealthBehaviour>();
    game::PlayerFind& f = chaser(13.0f, 0.5f);
    f.Player = &p;
    f.AnimSpped = true;
    run(10);
    EXPECT_EQ(clipsOf(f).currentClip(), "Scorpion_idle");
    EXPECT_NEAR(f.transform().position().z, 13.0f, 1e-4f) << "out of reach it stays";

    // Moves the same chaser inside its reach of 12, so the change from idle to run is seen on one
    // running instance.
    f.transform().setPosition({0, 0, 11.0f});
    run(1);
    EXPECT_EQ(clipsOf(f).currentClip(), "Scorpion_run");
    EXPECT_FLOAT_EQ(clipsOf(f).speed("Scorpion_run"), 2.0f) << "AnimSpped runs the clip at speed 2";
    EXPECT_NEAR(f.transform().position().z, 11.0f - 3.0f / 60.0f, 1e-3f) << "MoveSpeed units a second, towards her";
    // Nine metres at 3 a second take about 3 s, so 5 s is ample. A step is 0.05 m, so it can pass
    // the 2 m mark by no more than that, which is why 1.9 is a sufficient lower bound.
    ASSERT_TRUE(runUntil([&] { return f.transform().position().z <= 2.0f; }, 5));
    const float stoppedAt = f.transform().position().z;
    EXPECT_GT(stoppedAt, 1.9f);
    run(20);
    EXPECT_NEAR(f.transform().position().z, stoppedAt, 1e-4f) << "within MinDist it stops closing in";
    ASSERT_TRUE(runUntil([&] { return h.health < 100.0f; }, 1));
    EXPECT_EQ(clipsOf(f).currentClip(), "Scorpion_attack");
    // The timer is back at 0 in the frame of the strike, so a whole attackwait must pass before
    // another.
    EXPECT_FLOAT_EQ(f.timer, 0.0f);
    // One strike every attackwait seconds.
    const float afterFirst = h.health;
    // 60 frames hold two waits of 30, hence two more strikes of one point.
    seconds(1.0);
    EXPECT_FLOAT_EQ(h.health, afterFirst - 2.0f);
}

// At 1.8 it starts inside MinDist but facing away, and the very first frame already counts as a
// strike, so it has to turn to her before striking within that frame. Eleven strikes of one point
// leave 89.
TEST_F(ChaserWorld, WithNoWaitItStrikesEveryFrameWithinMinDist) {
    flatGround();
    engine::Object& p = player({0, 0, 0});
    auto& h = p.addComponent<game::PlayerHealthBehaviour>();
    game::PlayerFind& f = chaser(1.8f, 0.0f);
    f.Player = &p;
    run(1);
    run(10);
    EXPECT_FLOAT_EQ(h.health, 100.0f - 11.0f) << "a strike in each of the 11 frames";
}

// The idle and chase conditions both include equality, so at a distance of exactly 12 both
// branches run in one frame. Their order decides the clip: were idle asked for last, it would be
// the current one.
TEST_F(ChaserWorld, AtExactlyItsReachItBothIdlesAndClosesIn) {
    flatGround();
    engine::Object& p = player({0, 0, 0});
    game::PlayerFind& f = chaser(12.0f, 1.0f);
    f.Player = &p;
    run(1);
    EXPECT_LT(f.transform().position().z, 12.0f) << "d = DetectDistance: it moves in";
    EXPECT_EQ(clipsOf(f).currentClip(), "Scorpion_run") << "and the run clip, asked last, is the one fading in";
}

TEST_F(ChaserWorld, WithoutAPlayerItDoesNothingAndWhenSheGoesItRests) {
    flatGround();
    // Its Player is left unset for the whole test; the player created later is given to the second
    // chaser alone.
    game::PlayerFind& never = chaser(5.0f, 1.0f);
    run(10);
    EXPECT_NEAR(never.transform().position().z, 5.0f, 1e-5f);
    engine::Object& p = player({0, 0, 0});
    game::PlayerFind& f = chaser(8.0f, 1.0f);
    f.Player = &p;
    run(10);
    ASSERT_EQ(clipsOf(f).currentClip(), "Scorpion_run");
    // Destroying her must leave the chaser's Player reading as empty, so it can fall back to idle.
    world.destroy(p);
    run(30);
    EXPECT_EQ(clipsOf(f).currentClip(), "Scorpion_idle") << "not running on the spot after she is gone";
    EXPECT_FALSE(anyError());
}

// In clip-list mode this component pursues her despite its name, using the same distances and the
// same strike as PlayerFind.
TEST_F(ChaserWorld, AwayFromPlayerWithClipsChasesAndStrikesLikeAHunter) {
    flatGround();
    engine::Object& p = player({0, 0, 0});
    auto& h = p.addComponent<game::PlayerHealthBehaviour>();
    game::PlayerFind& f = chaser(9.0f, 0.5f);
    // The same creature, driven by AwayFromPlayer in its clip-list mode instead.
    engine::Object& o = f.object();
    auto& away = o.addComponent<game::AwayFromPlayer>();
    away.Player = &p;
    away.mainModel = f.mainModel;
    away.DetectDistance = 12;
    away.MinDist = 2;
    away.MoveSpeed = 3;
    away.b_Animator = false;
    // Removed before the first frame so the two components never both move the creature. From here
    // f is gone and the object is reached through o.
    world.destroy(f);
    run(1);
    EXPECT_LT(o.transform().position().z, 9.0f) << "it closes in, it does not back away";
    // Finds the model by its child name, because clipsOf needs the PlayerFind that was just
    // destroyed.
    EXPECT_EQ(o.transform().find("Model")->object().getComponent<engine::Animation>()->currentClip(), "Scorpion_run");
    ASSERT_TRUE(runUntil([&] { return h.health < 100.0f; }, 5)) << "it never struck";
    EXPECT_GT(o.transform().position().z, 1.9f);
    EXPECT_LE(o.transform().position().z, 2.0f);
}

// --- EnemyMove ----------------------------------------------------------------------

TEST_F(CombatWorld, TheStickMovesItAlongItsFacingAndJumpLiftsIt) {
    flatGround();
    engine::Object& kid = world.createObject("Kid");
    // Starts a hair above the ground and is given 30 frames to settle, since the jump is expected
    // from a grounded mover.
    kid.transform().setPosition({0, 0.01f, 0});
    // A yaw of 90 degrees turns its facing from +Z to +X, so movement along its own facing can be
    // told from movement along the world's Z axis.
    kid.transform().setRotation(engine::Transform::eulerToQuat({0, 90, 0}));
    auto& mover = kid.addComponent<engine::CharacterMover>();
    mover.Radius = 0.3f;
    mover.Height = 1.2f;
    mover.Centre = {0, 0.6f, 0};
    auto& m = kid.addComponent<game::EnemyMove>();
    // The distances and heights below are worked out from these three defaults.
    EXPECT_FLOAT_EQ(m.speed, 6.0f);
    EXPECT_FLOAT_EQ(m.jumpSpeed, 8.0f);
    EXPECT_FLOAT_EQ(m.gravity, 20.0f);
    run(30);
    ASSERT_TRUE(mover.isGrounded());
    input->setAxis("Vertical", 1.0f);
    run(1);
    const float x0 = kid.transform().position().x;
    // Half a second at speed 6 covers 3 m. The start was read one frame after the stick went
    // forward, so a full 30 moving frames are measured.
    run(30);
    EXPECT_NEAR(kid.transform().position().x - x0, 3.0f, 0.05f) << "forward is its own facing, +X here";
    EXPECT_NEAR(kid.transform().position().z, 0.0f, 0.01f);
    input->setAxis("Vertical", 0.0f);
    input->setButton("Jump", true);
    run(1);
    input->setButton("Jump", false);
    EXPECT_NEAR(m.moveDirection.y, 8.0f - 20.0f / 60.0f, 1e-3f) << "the jump, less one frame of gravity";
    float peak = 0.0f;
    // The flight lasts about 2 * 8 / 20 = 0.8 s, or 48 frames, so 60 are enough to see it land.
    // The world is stepped by hand so the height can be sampled every frame.
    for (int i = 0; i < 60; ++i) {
        world.step(kFrame);
        peak = std::max(peak, kid.transform().position().y);
    }
    // The formula gives 64 / 40 = 1.6 m for continuous motion; stepping in frames lands slightly
    // off it, which the tolerance allows for.
    EXPECT_NEAR(peak, 8.0f * 8.0f / (2.0f * 20.0f), 0.15f) << "v squared over 2g";
    EXPECT_TRUE(mover.isGrounded()) << "and back down";
}

}  // namespace
