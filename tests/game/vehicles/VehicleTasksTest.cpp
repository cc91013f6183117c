// The car's tasks in the shipped gameplay scene, with their stops, shots and
// screens instanced from the fixture templates under tests/fixtures/vehicles
// on the car's road: destination markers, the station door and school stops,
// the rammed getaway car and the fuel pump. The car is driven through the
// driving canvas and the keys, the pump held with a finger.

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/kits/AICarController.h"
#include "engine/kits/MinimapController.h"
#include "engine/kits/PlayerCarController.h"
#include "engine/scene3d/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/kits/FollowCamera.h"
#include "game/characters/Patrolling_AI_Bot.h"
#include "game/checkpoints/DirectionCheckpoint.h"
#include "game/player/PlayerAnimationC.h"
#include "game/player/PlayerChanger.h"
#include "game/vehicles/Carrigger.h"
#include "game/vehicles/FuelHandler.h"
#include "game/vehicles/PoliceCarChase.h"
#include "game/vehicles/PoliceStationDoor.h"
#include "tests/game/vehicles/VehicleTestWorld.h"

using vehicletest::Level;

namespace {

// The template's root placed `ahead` metres in front of the car, turned with it (its +Z along the car's heading).
engine::Object& onTheRoad(Level& l, const std::string& name, float ahead) {
    engine::Object* root = l.world.instantiate("vehicles/" + name);
    EXPECT_TRUE(root) << name;
    engine::Object& car = l.vehicle();
    // The offset runs along the car's own heading, so 12 m ahead lies on the car's line whichever
    // way the level parks it. The height comes from zero and not from the car, which keeps the
    // template at ground level.
    const glm::vec3 at = car.transform().position() + car.transform().forward() * ahead;
    root->transform().setPosition({at.x, 0.0f, at.z});
    root->transform().setRotation(car.transform().rotation());
    // One frame passes with the template in its place before the caller gets the root back to wire
    // fields or look up children.
    l.frames(1);
    return *root;
}

// The 1.1 s cover the fade, as the switch to driving comes about one second after the tap. A
// failed ASSERT leaves just this helper, so the calling test still runs on.
void getIn(Level& l) {
    l.standBesideCar();
    l.tap("GameCanvas/CarIn");
    l.seconds(1.1);
    ASSERT_TRUE(l.car->driving());
}

// Holds the gas button until `until` holds (checked each frame) or `seconds` pass; true when it held.
template <class Until>
bool gasUntil(Level& l, Until until, double seconds = 6.0) {
    // The finger number ties the release to this press. Letting go after the loop happens on a
    // timeout too, so no finger stays on the pedal for the steps that follow.
    const int finger = l.press("DrivingCanvas/Gas");
    bool reached = false;
    // Sixty frames count as one second, so the default of 6.0 gives at most 360 frames. The
    // condition is looked at before a frame runs: if it holds at the start, no time passes, and
    // when it turns true the car has not been driven a frame further.
    for (int i = 0; i < int(seconds * 60) && !(reached = until()); ++i) l.frames(1);
    l.release(finger, "DrivingCanvas/Gas");
    return reached;
}

// The path is relative to the given root and may go several levels down, as in
// "ChaseHud/BarBackground/Bar". It finds switched-off children as well, which the tests need to
// turn them on or to check that they are off. A path that leads nowhere gives null.
engine::Object* child(engine::Object& root, const std::string& path) {
    engine::Transform* t = root.transform().find(path);
    return t ? &t->object() : nullptr;
}

}  // namespace

TEST(Carrigger, AMarkerOnTheWayLetsHerOutLightsTheNextAndGoes) {
    Level l(0, 3);
    engine::Object& road = onTheRoad(l, "destinations", 12.0f);
    engine::Object* way = child(road, "OnTheWay");
    engine::Object* lit = child(road, "LitAfter");
    // The link to the next marker sits on the car's Carrigger, not on the marker being reached, so
    // it has to be set before the car drives off.
    l.vehicle().getComponent<game::Carrigger>()->NextParticle = lit;
    getIn(l);
    // The fade picture is the sign that the marker has been reached. The gas goes up in that same
    // frame, so the checks below see the state right after contact.
    ASSERT_TRUE(gasUntil(l, [&] { return l.active("PopupCanvas/FadeImage"); })) << "the car reached the marker";

    EXPECT_EQ(l.body().constraints(), engine::RigidbodyConstraints::FreezeAll) << "the car is stopped";
    EXPECT_TRUE(lit->activeSelf());
    EXPECT_TRUE(l.gm->Player->activeSelf());
    EXPECT_NEAR(l.distanceToCar(), 2.2f, 0.3f) << "she is out beside the car, not back where she got in";
    EXPECT_TRUE(l.active("GameCanvas/Joystick"));
    EXPECT_TRUE(l.active("GameCanvas/TrackPad"));
    EXPECT_EQ(l.gm->MiniMap->object().getComponent<engine::MinimapController>()->target().get(), l.gm->Player.get());
    EXPECT_TRUE(l.active("CarCamera")) << "the cameras are left as they were";
    EXPECT_TRUE(l.gm->DrivingCanvas->enabled());
    // The marker is looked for after one more frame. Its path starts at the root's name in the
    // scene, "Destinations", while the template is loaded as "destinations".
    l.frames(1);
    EXPECT_FALSE(l.world.findByPath("Destinations/OnTheWay")) << "the marker is gone";
    l.seconds(1.0);
    EXPECT_FALSE(l.active("PopupCanvas/FadeImage"));

    // The car stays frozen; getting out and back in frees it.
    const glm::vec3 parked = l.vehicle().transform().position();
    l.input->setKey("W", true);
    l.seconds(1.0);
    l.input->setKey("W", false);
    // A second on the gas would carry a free car several metres, so 2 cm leaves room for settling
    // but not for driving.
    EXPECT_LT(glm::length(l.vehicle().transform().position() - parked), 0.02f);
    ASSERT_TRUE(l.active("DrivingCanvas/CarOut")) << "her way on: out of the car";
    l.tap("DrivingCanvas/CarOut");
    // The get-in button comes back a frame after she gets out, so a tap in the same frame would
    // find nothing to press.
    l.frames(1);
    l.tap("GameCanvas/CarIn");
    l.seconds(1.1);
    // Getting in is what lifts the freeze that the marker put on the car.
    EXPECT_EQ(l.body().constraints(), engine::RigidbodyConstraints::None);
    (void)way;
}

// NextParticle is left unset here. LitAfter still exists in the template, but the car has no link
// to it, so it has to stay dark while stopping, letting her out and removing the marker work as
// before.
TEST(Carrigger, AMarkerOnTheWayWithoutANextOneStillStopsAndGoes) {
    Level l(0, 3);
    onTheRoad(l, "destinations", 12.0f);
    getIn(l);
    ASSERT_TRUE(gasUntil(l, [&] { return l.active("PopupCanvas/FadeImage"); }));
    EXPECT_EQ(l.body().constraints(), engine::RigidbodyConstraints::FreezeAll);
    EXPECT_TRUE(l.gm->Player->activeSelf());
    EXPECT_FALSE(l.active("Destinations/LitAfter"));
    l.frames(1);
    EXPECT_FALSE(l.world.findByPath("Destinations/OnTheWay"));
}

TEST(Carrigger, TheLastMarkerEndsTheLevelAndStays) {
    Level l(0, 3);
    engine::Object& road = onTheRoad(l, "destinations", 12.0f);
    // Only the last marker, 24 m ahead.
    child(road, "OnTheWay")->setActive(false);
    engine::Object* last = child(road, "Last");
    // With the nearer marker switched off, the first contact is with this one, and the fade
    // awaited below can come from no other marker on this road.
    last->setActive(true);
    getIn(l);
    ASSERT_TRUE(gasUntil(l, [&] { return l.active("PopupCanvas/FadeImage"); }));
    EXPECT_EQ(l.body().constraints(), engine::RigidbodyConstraints::FreezeAll);
    EXPECT_TRUE(l.gm->Player->activeSelf());
    EXPECT_NEAR(l.distanceToCar(), 2.2f, 0.3f);
    EXPECT_FALSE(l.active("GameCanvas/Joystick"));
    // The marker stops emitting but its object lives on, unlike a marker on the way, which is
    // removed a frame after contact.
    EXPECT_FALSE(last->getComponent<engine::ParticleSystem>()->isEmitting());
    EXPECT_TRUE(l.active("Player/SuccessCamera")) << "the level is ending";
    l.seconds(2.1);
    // Level 3 was being played, so the stored number moves on to 4. The log line names the level
    // that was finished, with mode 0 written as 1: "Mode1LevelEnd3".
    EXPECT_EQ(l.world.settings().getInt("Level"), 4);
    EXPECT_TRUE(l.log->containsText("Mode1LevelEnd3"));
    EXPECT_TRUE(l.world.findByPath("Destinations/Last")) << "the marker stays";
    EXPECT_FALSE(l.active("DrivingCanvas/CarOut")) << "no getting out over the level's end";
}

// A stop on the road holds the car and takes the pedals away for 2 s; then both come back, so a touch
// player can drive on (the pedals used to stay off for good).
TEST(DirectionCheckpoint, ARoadStopHoldsTheCarTwoSecondsAndGivesThePedalsBack) {
    Level l(0, 3);
    engine::Object& road = onTheRoad(l, "road_stop", 12.0f);
    // The checkpoint comes from a template, so the test hands it the scene's level controller
    // before the car can reach it.
    child(road, "Stop")->getComponent<game::DirectionCheckpoint>()->GM = l.gm;
    getIn(l);
    // The driving canvas going off marks the moment of the stop, and the 2 s are counted from
    // there.
    ASSERT_TRUE(gasUntil(l, [&] { return !l.gm->DrivingCanvas->enabled(); })) << "the car reached the stop";
    EXPECT_TRUE(child(road, "Next")->activeSelf()) << "the stop's items switch as it starts";
    // The two waits bracket the hold: at 1.9 s the pedals are still away, at 2.1 s they are back.
    l.seconds(1.9);
    EXPECT_FALSE(l.gm->DrivingCanvas->enabled()) << "held for 2 s";
    l.seconds(0.2);
    EXPECT_TRUE(l.gm->DrivingCanvas->enabled());
    // The distance is taken from where the hold ended, so the 3 m must come from the new press on
    // the pedal and not from the approach.
    const glm::vec3 before = l.vehicle().transform().position();
    ASSERT_TRUE(gasUntil(l, [&] { return glm::length(l.vehicle().transform().position() - before) > 3.0f; }, 3.0))
        << "the gas pedal drives the car on";
    l.seconds(1.0);
    EXPECT_FALSE(l.world.findByPath("RoadStop/Stop")) << "the marker is gone";
}

// The waits add up from the moment of contact, and the checks sit just past the marks: 0.9 s is
// before the shot, then 1.05, 2.05, 4.05, 4.55 and 5.1 s follow the steps at 1, 2, 4, 4.5 and 5 s.
// Changing one wait shifts all the checks after it.
TEST(PoliceStationDoor, TheDoorShotRunsOnItsTimelineThenFreesTheCar) {
    Level l(0, 3);
    engine::Object& stop = onTheRoad(l, "station_stop", 12.0f);
    auto* door = child(stop, "DoorMarker")->getComponent<game::PoliceStationDoor>();
    // The stop needs to know which vehicle is the player's, so the car is set before she drives
    // off.
    door->Car = l.gm->PlayerVehicle;
    engine::Object* doorCamera = child(stop, "DoorCamera");
    engine::Object* carPosition = child(stop, "CarPosition");
    auto* doorAnimator = child(stop, "Door")->getComponent<engine::Animator>();
    auto* throttle = l.vehicle().getComponent<engine::PlayerCarController>();
    getIn(l);
    ASSERT_TRUE(gasUntil(l, [&] { return !l.gm->DrivingCanvas->enabled(); })) << "the car reached the door marker";

    // Entry: the car is held, the marker's look goes.
    EXPECT_FLOAT_EQ(l.body().Drag, 8.0f);
    // The car is held by two things together: raised drag slows it and the throttle is set to
    // zero. Both have to be undone at the end, which the checks at 4.5 s look for.
    EXPECT_EQ(throttle->gasInput, 0.0f);
    EXPECT_FALSE(child(stop, "DoorMarker/Look")->activeSelf());
    // Only the marker's look and particles go at entry. The marker object itself stays until the
    // sequence has run, and is checked as gone at the very end.
    EXPECT_FALSE(child(stop, "DoorMarker")->getComponent<engine::ParticleSystem>()->isEmitting());

    l.seconds(0.9);
    EXPECT_FALSE(doorCamera->activeSelf());
    l.seconds(0.15);  // 1 s: the door shot
    EXPECT_TRUE(doorCamera->activeSelf());
    EXPECT_FALSE(l.active("CarCamera"));
    // While kinematic, the car is not moved by forces or collisions, so it stays where the shot
    // puts it until the camera goes back.
    EXPECT_TRUE(l.body().IsKinematic);
    const glm::vec3 d = l.vehicle().transform().position() - carPosition->transform().position();
    EXPECT_LT(glm::length(d), 0.05f) << "the car is put in front of the door";
    EXPECT_FALSE(doorAnimator->getBool("Open"));
    l.seconds(1.0);  // 2 s: the door opens
    EXPECT_TRUE(doorAnimator->getBool("Open"));
    EXPECT_TRUE(doorCamera->activeSelf());
    l.seconds(2.0);  // 4 s: back to the car
    EXPECT_FALSE(doorCamera->activeSelf());
    EXPECT_TRUE(l.active("CarCamera"));
    EXPECT_TRUE(l.gm->DrivingCanvas->enabled());
    EXPECT_FALSE(l.body().IsKinematic);
    EXPECT_FLOAT_EQ(l.body().Drag, 8.0f) << "still held for half a second";
    l.seconds(0.5);  // 4.5 s: the car is freed and drives on
    EXPECT_FLOAT_EQ(l.body().Drag, 0.0f);
    // No finger is on the pedal by now, since gasUntil let go at the marker. The full throttle is
    // set by the stop itself.
    EXPECT_EQ(throttle->gasInput, 1.0f);
    EXPECT_FALSE(child(stop, "NextMarker")->activeSelf());
    l.seconds(0.55);  // 5 s: the next marker, and this one goes
    EXPECT_TRUE(l.world.findByPath("StationStop/NextMarker")->activeSelf());
    l.frames(1);
    EXPECT_FALSE(l.world.findByPath("StationStop/DoorMarker"));
}

TEST(PoliceStationDoor, TheSchoolStopShowsTheChildrenForFourSeconds) {
    Level l(1, 6);
    engine::Object& stop = onTheRoad(l, "school_stop", 12.0f);
    getIn(l);
    ASSERT_TRUE(gasUntil(l, [&] { return !l.gm->DrivingCanvas->enabled(); }));
    engine::Object* camera = child(stop, "SchoolCamera");
    l.seconds(1.05);
    EXPECT_TRUE(camera->activeSelf());
    EXPECT_FALSE(l.active("CarCamera"));
    EXPECT_FALSE(l.active("ButtonsCanvas")) << "the buttons are down for the shot";
    EXPECT_TRUE(child(stop, "Child 1")->activeSelf());
    EXPECT_TRUE(child(stop, "Child 2")->activeSelf());
    l.seconds(3.9);
    EXPECT_TRUE(camera->activeSelf());
    l.seconds(0.1);  // 5 s
    EXPECT_FALSE(camera->activeSelf());
    EXPECT_TRUE(l.active("CarCamera"));
    EXPECT_TRUE(l.active("ButtonsCanvas"));
    EXPECT_TRUE(l.gm->DrivingCanvas->enabled());
    EXPECT_FALSE(child(stop, "Child 1")->activeSelf());
    EXPECT_TRUE(child(stop, "AfterTheStop")->activeSelf());
    l.seconds(1.05);
    EXPECT_TRUE(l.world.findByPath("SchoolStop/NextMarker")->activeSelf());
    EXPECT_FLOAT_EQ(l.body().Drag, 0.0f);
}

TEST(PoliceStationDoor, OnlyThePlayersCarStopsThere) {
    Level l(0, 3);
    // Around her on foot, far from the car (she starts beside it; walked off first).
    l.standBesideCar(25.0f);
    ASSERT_GT(l.distanceToCar(), 20.0f);
    // The template is instanced directly here because onTheRoad would place it ahead of the car,
    // and this test needs it around her.
    engine::Object& stop = *l.world.instantiate("vehicles/station_stop");
    const glm::vec3 feet = l.gm->Player->transform().position();
    stop.transform().setPosition({feet.x, 0.0f, feet.z});
    // Six seconds outlast the whole five-second sequence, so if she had set it off, the marker
    // would be gone by now.
    l.seconds(6.0);
    EXPECT_TRUE(l.world.findByPath("StationStop/DoorMarker")) << "still waiting for the car";
    EXPECT_FALSE(child(stop, "DoorCamera")->activeSelf());
    EXPECT_TRUE(child(stop, "DoorMarker/Look")->activeSelf());
}

// A ram takes 50 of the 100 health, so two are needed. What keeps a long push from counting as
// many is b_Hit: it is false from the ram until the cars have parted, and true again once a new
// ram may count.
TEST(PoliceCarChase, TwoRamsWinTheChaseAndContactCountsOnce) {
    Level l(0, 3);
    engine::Object& chase = onTheRoad(l, "getaway", 14.0f);
    engine::Object* getaway = child(chase, "GetawayCar");
    auto* target = getaway->getComponent<game::PoliceCarChase>();
    target->GM = l.gm;
    auto* bar = child(chase, "ChaseHud/BarBackground/Bar")->getComponent<engine::Image>();
    getIn(l);

    // First ram, and keep pushing into it: one hit.
    ASSERT_TRUE(gasUntil(l, [&] { return target->health < 100.0f; })) << "the first ram";
    EXPECT_FLOAT_EQ(target->health, 50.0f);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.5f);
    EXPECT_TRUE(child(chase, "ChaseHud/BarBackground")->activeSelf());
    EXPECT_FALSE(target->b_Hit);
    // gasUntil has already let go of the pedal, so it is pressed again to keep the cars in contact
    // for two seconds.
    const int push = l.press("DrivingCanvas/Gas");
    l.seconds(2.0);
    l.release(push, "DrivingCanvas/Gas");
    EXPECT_FLOAT_EQ(target->health, 50.0f) << "staying in contact is one ram";

    // Back off (the brake held at a standstill reverses) until the cars are apart, then ram again.
    const int back = l.press("DrivingCanvas/Brake");
    // Waiting for b_Hit rather than a fixed time ends the wait as soon as the cars have parted,
    // with 240 frames, or 4 s, as the limit. The half second after it adds a gap to build up speed
    // for the next ram.
    for (int i = 0; i < 240 && !target->b_Hit; ++i) l.frames(1);
    l.seconds(0.5);
    l.release(back, "DrivingCanvas/Brake");
    ASSERT_TRUE(target->b_Hit) << "the player's car left the volume";
    EXPECT_FLOAT_EQ(target->health, 50.0f);
    ASSERT_TRUE(gasUntil(l, [&] { return target->won(); })) << "the second ram";

    EXPECT_LE(target->health, 0.0f);
    EXPECT_FALSE(getaway->getComponent<engine::AICarController>()->enabled()) << "it stops driving";
    EXPECT_FLOAT_EQ(getaway->getComponent<engine::Rigidbody>()->Drag, 2.0f);
    EXPECT_FALSE(child(chase, "ChaseHud/BarBackground/Bar")->activeSelf());
    EXPECT_TRUE(child(chase, "Caught")->activeSelf());
    EXPECT_FALSE(l.gm->DrivingCanvas->enabled());
    EXPECT_FALSE(l.active("ButtonsCanvas"));
    // The level's end is logged and the next level stored at the win itself; just the money and
    // the popup wait.
    EXPECT_TRUE(l.log->containsText("Mode1LevelEnd3"));
    EXPECT_EQ(l.world.settings().getInt("Level"), 4);
    // The waits bracket the 4 s delay: nothing is paid at 3.9 s, and the 200 are there at 4.1 s.
    l.seconds(3.9);
    EXPECT_EQ(l.world.settings().getInt("TotalMoney"), 0);
    l.seconds(0.2);
    EXPECT_EQ(l.world.settings().getInt("TotalMoney"), 200) << "the success popup 4 s after the win";
    EXPECT_TRUE(l.active("PopupCanvas/SuccessBox"));

    // A third ram wins nothing more.
    target->TakeDamage(50);
    l.seconds(4.5);
    EXPECT_EQ(l.world.settings().getInt("TotalMoney"), 200);
    EXPECT_EQ(l.logged("Mode1LevelEnd3"), 1);
}

TEST(FuelHandler, HoldingThePumpFillsTheTankAndAFullTankEndsTheTaskOnce) {
    Level l(0, 3);
    engine::Object& stop = *l.world.instantiate("vehicles/fuel_screen");
    l.frames(1);
    auto* fuel = child(stop, "FuelScreen")->getComponent<game::FuelHandler>();
    auto* source = child(stop, "FuelScreen")->getComponent<engine::AudioSource>();
    auto* counter = child(stop, "FuelScreen/Count")->getComponent<engine::Text>();
    auto* bar = child(stop, "FuelScreen/Bar")->getComponent<engine::Image>();
    EXPECT_TRUE(child(stop, "FuelScreen/Hint")->activeSelf()) << "the hint while the pump is not held";

    int finger = l.press("FuelStop/FuelScreen/Pump");
    l.seconds(0.5);
    EXPECT_GT(fuel->fuelamount, 1.0f);
    EXPECT_LT(fuel->fuelamount, 40.0f);
    // The expected text is built from the live amount, because the exact value after half a second
    // depends on the smoothing. A full tank reads "40.0", not "40".
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.1f", double(fuel->fuelamount));
    EXPECT_EQ(counter->text(), shown) << "the counter with one decimal";
    // The bar shows the share of a 40 unit tank, so an amount of 10 would fill a quarter of it.
    EXPECT_NEAR(bar->fillAmount(), fuel->fuelamount / 40.0f, 1e-6f);
    EXPECT_FALSE(child(stop, "FuelScreen/Hint")->activeSelf());
    EXPECT_TRUE(source->enabled()) << "the pump is heard while it runs";

    l.release(finger, "FuelStop/FuelScreen/Pump");
    // Both values are read right after the release, before another frame runs, so the second that
    // follows has to leave the two of them unchanged.
    const float stopped = fuel->fuelamount;
    const float rate = fuel->vel;
    l.seconds(1.0);
    EXPECT_FLOAT_EQ(fuel->fuelamount, stopped) << "released, the counter stops where it is";
    EXPECT_FLOAT_EQ(fuel->vel, rate) << "and keeps its rate for the next press";
    EXPECT_FALSE(source->enabled());
    EXPECT_TRUE(child(stop, "FuelScreen/Hint")->activeSelf());

    finger = l.press("FuelStop/FuelScreen/Pump");
    // The pump button hiding is the sign of a full tank. The limit of 600 frames is ten seconds,
    // and the finger stays down the whole time.
    for (int i = 0; i < 600 && child(stop, "FuelScreen/Pump")->activeSelf(); ++i) l.frames(1);
    ASSERT_FALSE(child(stop, "FuelScreen/Pump")->activeSelf()) << "a full tank within ten seconds of holding";
    // The smoothing by itself stops just short of the target, so an exact 40 shows that the amount
    // is set to the top once it is close enough.
    EXPECT_FLOAT_EQ(fuel->fuelamount, 40.0f);
    EXPECT_EQ(counter->text(), "40.0");
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
    EXPECT_TRUE(child(stop, "FuelScreen/Stamp")->activeSelf());
    l.frames(2);
    EXPECT_FALSE(source->enabled()) << "the pump falls silent at a full tank, finger or not";
    l.release(finger, "FuelStop/FuelScreen/Pump");  // letting go over the hidden button pays nothing

    // With the two frames above, this check falls at about 1.93 s after the full tank and the next
    // at about 2.08 s, on either side of the 2 s delay.
    l.seconds(1.9);
    EXPECT_TRUE(child(stop, "FuelScreen")->activeSelf());
    EXPECT_FALSE(l.active("Player/SuccessCamera"));
    l.seconds(0.15);  // 2 s after the full tank
    EXPECT_FALSE(child(stop, "FuelScreen")->activeSelf());
    EXPECT_FALSE(child(stop, "FuelCamera")->activeSelf());
    EXPECT_TRUE(l.active("Player/SuccessCamera")) << "the level ends";
    auto* model = l.gm->Player->getComponent<game::PlayerAnimationC>()->mainModel.get();
    EXPECT_TRUE(model->getComponent<engine::Animator>()->getBool("scanend"));

    // Asked again after the end: nothing is paid or ended twice.
    fuel->complete();
    l.tap("FuelStop/FuelScreen/Pump");
    l.seconds(5.0);
    EXPECT_EQ(l.world.settings().getInt("TotalMoney"), 200);
    EXPECT_EQ(l.logged("Mode1LevelEnd3"), 1);
}

TEST(FuelHandler, TheSmoothingComesCloseWithoutOvershootingAndHeldToItsRate) {
    struct Case {
        float target, smoothing, maxRate, frame;
    };
    // The cases vary which limit matters: the last is held back by its rate of 5 for most of the
    // way, while 12.5 at a rate of 100 is shaped by the smoothing. One case runs at 30 frames a
    // second to try a longer step.
    for (const Case c : {Case{40, 0.6f, 30, 1 / 60.0f}, Case{100, 1.5f, 20, 1 / 60.0f}, Case{12.5f, 0.2f, 100, 1 / 30.0f},
                         Case{60, 0.8f, 5, 1 / 60.0f}}) {
        // The rate carries over from one step to the next and must not be reset inside the loop,
        // or the smoothing would start from rest in every frame.
        float amount = 0.0f, rate = 0.0f;
        int frames = 0;
        bool overshot = false;
        // Critically damped smoothing closes in on the target without ever quite reaching it in floats;
        // the pump counts a tank within game::kFullTank of the top as full.
        while (c.target - amount > game::kFullTank && frames < 60 * 60) {
            amount = game::smoothDamp(amount, c.target, rate, c.smoothing, c.maxRate, c.frame);
            // One frame above the target is enough to fail the case, even if the amount comes back
            // down later.
            overshot |= amount > c.target;
            ++frames;
        }
        EXPECT_LT(frames, 60 * 20) << "close to full within twenty seconds";
        SCOPED_TRACE("target " + std::to_string(c.target));
        EXPECT_FALSE(overshot);
        // The rate limit: no faster than `maxRate` on average.
        EXPECT_GE(frames * c.frame, c.target / c.maxRate * 0.95f);
    }
}

TEST(PlayerChanger, TheSwapHappensBehindTheFadeAndKeepsOrDropsTheOldFigure) {
    struct Case {
        const char* name;
        bool keepOld;
        bool movePlayer;
    };
    for (const Case c : {Case{"the old figure stays, she moves", true, true},
                         Case{"the old model goes, she stays where she is", false, false}}) {
        SCOPED_TRACE(c.name);
        Level l(1, 14);
        engine::Object& swapRoot = *l.world.instantiate("vehicles/player_swap");
        // The root is set 3 m off in both directions, which moves the template's spots along with
        // it.
        swapRoot.transform().setPosition(l.gm->Player->transform().position() + glm::vec3(3, 0, 3));
        auto* swap = child(swapRoot, "Swap")->getComponent<game::PlayerChanger>();
        engine::Object& oldModel = l.at("Player/Model 0");
        engine::Object& newModel = l.at("Player/Model 2");
        // The swap object is still switched off here. Its figures and options are all set first,
        // because switching it on below is what starts the swap.
        swap->CurruntPLayer = &oldModel;
        swap->nextPlayer = &newModel;
        swap->CurruntPLayer_need_to_on = c.keepOld;
        // Without a position to go to, the swap must leave her where she stands; the second case
        // tests that.
        if (!c.movePlayer) swap->PlayerPosition.reset();
        const glm::vec3 before = l.gm->Player->transform().position();
        child(swapRoot, "Swap")->setActive(true);
        l.frames(1);
        EXPECT_TRUE(l.active("PopupCanvas/FadeCutScene"));
        EXPECT_FALSE(l.active("ButtonsCanvas")) << "the canvas goes for the swap";
        // With the frame above, the old model is still in use at about 0.92 s and the new one at
        // about 1.07 s, so the change falls at one second, behind the fade.
        l.seconds(0.9);
        EXPECT_EQ(l.gm->Player->getComponent<game::PlayerAnimationC>()->mainModel.get(), &oldModel);

        l.seconds(0.15);
        EXPECT_TRUE(l.active("ButtonsCanvas"));
        EXPECT_EQ(l.gm->Player->getComponent<game::PlayerAnimationC>()->mainModel.get(), &newModel);
        EXPECT_TRUE(newModel.activeSelf());
        EXPECT_TRUE(child(swapRoot, "NextCheckpoint")->activeSelf());
        EXPECT_TRUE(child(swapRoot, "ItemOn")->activeSelf());
        EXPECT_FALSE(child(swapRoot, "ItemOff")->activeSelf());
        EXPECT_FLOAT_EQ(engine::FollowCamera::Instance->Yaw, 90.0f);
        auto* boy = child(swapRoot, "Boy")->getComponent<game::Patrolling_AI_Bot>();
        // The first waypoint of the bot's route is replaced by the template's new one.
        EXPECT_EQ(boy->waypoints.front().get(), child(swapRoot, "NewWaypoint"));
        const glm::vec3 at = l.gm->Player->transform().position();
        if (c.movePlayer) {
            const glm::vec3 spot = child(swapRoot, "NewSpot")->transform().position();
            EXPECT_LT(glm::length(glm::vec2(at.x - spot.x, at.z - spot.z)), 0.1f);
        } else {
            EXPECT_LT(glm::length(glm::vec2(at.x - before.x, at.z - before.z)), 0.1f) << "she stays where she is";
        }
        if (c.keepOld) {
            EXPECT_TRUE(oldModel.activeInHierarchy());
            // The kept figure has to leave the Player object, otherwise it would be carried along
            // whenever she moves.
            EXPECT_EQ(oldModel.transform().parent(), nullptr) << "a figure of its own";
            const glm::vec3 spot = child(swapRoot, "OldFigureSpot")->transform().position();
            EXPECT_LT(glm::length(oldModel.transform().position() - spot), 0.01f);
        } else {
            EXPECT_FALSE(oldModel.activeSelf());
            // The dropped model is switched off but neither destroyed nor detached, so it is still
            // found under the player.
            EXPECT_EQ(oldModel.transform().parent(), &l.gm->Player->transform());
        }
    }
}
