// Getting in and out of the police car in the shipped gameplay scene, through
// the get-in and get-out buttons, the driving canvas and the keys; and what
// happens when a request cannot be honoured.

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/kits/FollowCamera.h"
#include "engine/kits/MinimapController.h"
#include "engine/kits/PlayerCarController.h"
#include "engine/ui/Button.h"
#include "engine/scene3d/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "tests/game/vehicles/VehicleTestWorld.h"

using vehicletest::Level;

namespace {

engine::Object* minimapTarget(Level& l) {
    return l.gm->MiniMap->object().getComponent<engine::MinimapController>()->target().get();
}

bool onFoot(Level& l) {
    return l.gm->Player->activeSelf() && l.active("MainCamera") && !l.active("CarCamera") &&
           !l.gm->DrivingCanvas->enabled() && !l.car->driving();
}

bool driving(Level& l) {
    return !l.gm->Player->activeSelf() && !l.active("MainCamera") && l.active("CarCamera") &&
           l.gm->DrivingCanvas->enabled() && l.car->driving();
}

// Beside the car, in through the button, and the fade over.
void getIn(Level& l) {
    l.standBesideCar();
    ASSERT_TRUE(l.active("GameCanvas/CarIn"));
    l.tap("GameCanvas/CarIn");
    l.seconds(1.1);
    ASSERT_TRUE(driving(l));
}

float forwardSpeed(Level& l) {
    return glm::dot(l.body().velocity(), l.vehicle().transform().forward());
}

// Holds the brake until the car stands (held on, it would back up); false if it took more than three seconds.
bool brakeToAStop(Level& l, const char* how = "button") {
    const bool key = std::string(how) == "key";
    const int finger = key ? 0 : l.press("DrivingCanvas/Brake");
    if (key) l.input->setKey("S", true);
    int frames = 0;
    while (forwardSpeed(l) > 0.3f && frames < 180) {
        l.frames(1);
        ++frames;
    }
    if (key) l.input->setKey("S", false);
    else l.release(finger, "DrivingCanvas/Brake");
    l.frames(2);
    return frames < 180;
}

}  // namespace

TEST(CarInteraction, GettingInSwitchesEverythingToTheCarAfterTheFade) {
    Level l(0, 0);
    EXPECT_FALSE(l.active("GameCanvas/CarIn")) << "not offered from the spawn point, 20 m away";
    l.standBesideCar();
    ASSERT_TRUE(l.active("GameCanvas/CarIn"));
    l.tap("GameCanvas/CarIn");

    // At once: the button goes, the top buttons go, the fade starts; she is still on foot.
    EXPECT_FALSE(l.active("GameCanvas/CarIn"));
    EXPECT_FALSE(l.active("ButtonsCanvas/Pause"));
    EXPECT_TRUE(l.active("PopupCanvas/FadeCutScene"));
    l.seconds(0.9);
    EXPECT_TRUE(l.gm->Player->activeSelf()) << "the switch waits for the screen to be covered";
    EXPECT_EQ(l.body().constraints(), engine::RigidbodyConstraints::FreezeAll);

    l.seconds(0.2);
    EXPECT_TRUE(driving(l));
    EXPECT_TRUE(l.active("ButtonsCanvas/Pause")) << "top buttons back";
    EXPECT_EQ(l.body().constraints(), engine::RigidbodyConstraints::None) << "the car is free";
    EXPECT_TRUE(l.active("ButtonsCanvas/Siren"));
    EXPECT_EQ(minimapTarget(l), &l.vehicle());
    EXPECT_FALSE(l.active("GameCanvas/Joystick"));
    EXPECT_EQ(l.vehicle().getComponent<engine::PlayerCarController>()->gasInput, 0.0f) << "the throttle is not touched";
    EXPECT_TRUE(l.active("DrivingCanvas/CarOut")) << "standing still, she may get out again";
}

TEST(CarInteraction, TheDrivingCanvasAndTheKeysDriveTheCar) {
    Level l(0, 3);
    getIn(l);
    const glm::vec3 start = l.vehicle().transform().position();
    const int gas = l.press("DrivingCanvas/Gas");
    l.seconds(2.0);
    EXPECT_GT(forwardSpeed(l), 4.0f) << "two seconds on the gas";
    EXPECT_FALSE(l.active("DrivingCanvas/CarOut")) << "no getting out at speed";
    const int right = l.press("DrivingCanvas/Right");
    const float yawBefore = l.vehicle().transform().eulerAngles().y;
    l.seconds(1.0);
    const glm::vec3 heading = l.vehicle().transform().forward();
    const glm::vec3 headingBefore = glm::angleAxis(glm::radians(yawBefore), glm::vec3(0, 1, 0)) * glm::vec3(0, 0, 1);
    // From +Z round to +X is a turn to the right: the heading turns clockwise seen from above.
    EXPECT_GT(glm::cross(headingBefore, heading).y, 0.05f) << "holding right turns the car to the right";
    l.release(right, "DrivingCanvas/Right");
    l.release(gas, "DrivingCanvas/Gas");
    EXPECT_TRUE(brakeToAStop(l));
    EXPECT_GT(glm::length(l.vehicle().transform().position() - start), 5.0f);

    // The keyboard: W drives on, S brakes.
    const glm::vec3 before = l.vehicle().transform().position();
    l.input->setKey("W", true);
    l.seconds(1.5);
    EXPECT_GT(forwardSpeed(l), 3.0f);
    l.input->setKey("W", false);
    EXPECT_TRUE(brakeToAStop(l, "key"));
    EXPECT_GT(glm::length(l.vehicle().transform().position() - before), 2.0f);
}

TEST(CarInteraction, GettingOutPutsHerDownAtTheDropPointAndFreezesTheCar) {
    Level l(0, 3);
    getIn(l);
    l.gm->ChnagePoliceSiren();  // through the level controller: the siren's own button is tested below
    ASSERT_TRUE(l.gm->sirenAudiosource->enabled());
    const int gas = l.press("DrivingCanvas/Gas");
    l.seconds(1.5);
    l.release(gas, "DrivingCanvas/Gas");
    ASSERT_TRUE(brakeToAStop(l));
    ASSERT_TRUE(l.active("DrivingCanvas/CarOut"));
    l.tap("DrivingCanvas/CarOut");

    EXPECT_TRUE(onFoot(l));
    const glm::vec3 drop = l.at("PoliceCar/DropPoint").transform().position();
    const glm::vec3 feet = l.gm->Player->transform().position();
    EXPECT_LT(glm::length(glm::vec2(feet.x - drop.x, feet.z - drop.z)), 0.3f) << "at the drop point";
    EXPECT_NEAR(l.distanceToCar(), 2.2f, 0.3f) << "beside the car, which has not moved";
    EXPECT_EQ(l.body().constraints(), engine::RigidbodyConstraints::FreezeAll);
    EXPECT_EQ(l.vehicle().getComponent<engine::PlayerCarController>()->gasInput, 0.0f);
    EXPECT_FALSE(l.gm->sirenAudiosource->enabled()) << "the siren is cut";
    EXPECT_FALSE(l.active("ButtonsCanvas/Siren"));
    EXPECT_EQ(minimapTarget(l), l.gm->Player.get());
    EXPECT_TRUE(l.active("GameCanvas/Joystick")) << "her controls are back";
    EXPECT_FALSE(l.active("DrivingCanvas/CarOut"));
    l.frames(1);
    EXPECT_TRUE(l.active("GameCanvas/CarIn")) << "and she can get straight back in";

    // Frozen until she gets in again: the gas does nothing from outside.
    const glm::vec3 parked = l.vehicle().transform().position();
    l.input->setKey("W", true);
    l.seconds(1.0);
    l.input->setKey("W", false);
    EXPECT_LT(glm::length(l.vehicle().transform().position() - parked), 0.01f);
}

TEST(CarInteraction, TheKeyAndTheControllerButtonGetInAndOut) {
    struct Case {
        const char* name;
        const char* key;
    };
    for (const Case c : {Case{"keyboard", "F"}, Case{"controller", "PadY"}}) {
        SCOPED_TRACE(c.name);
        Level l(0, 3);
        l.standBesideCar();
        l.key(c.key);
        l.seconds(1.1);
        EXPECT_TRUE(driving(l));
        l.key(c.key);
        EXPECT_TRUE(onFoot(l));
    }
}

TEST(CarInteraction, RequestsThatCannotBeHonouredLeaveHerAsSheWas) {
    {
        SCOPED_TRACE("getting in while already in");
        Level l(0, 3);
        getIn(l);
        l.seconds(1.0);  // the fade of getting in is over
        ASSERT_FALSE(l.active("PopupCanvas/FadeCutScene"));
        l.car->CarEnter();  // a task checkpoint asking again
        l.frames(2);
        EXPECT_FALSE(l.active("PopupCanvas/FadeCutScene")) << "no second fade";
        l.seconds(1.2);
        EXPECT_TRUE(driving(l));
    }
    {
        SCOPED_TRACE("asked twice during the fade");
        Level l(0, 3);
        l.standBesideCar();
        l.tap("GameCanvas/CarIn");
        l.car->CarEnter();
        l.key("F");
        l.seconds(1.1);
        EXPECT_TRUE(driving(l));
        l.tap("DrivingCanvas/CarOut");
        l.seconds(1.5);
        EXPECT_TRUE(onFoot(l)) << "no second switch to driving came after getting out";
    }
    {
        SCOPED_TRACE("getting out while already out");
        Level l(0, 3);
        l.standBesideCar(3.0f);
        const glm::vec3 before = l.gm->Player->transform().position();
        l.car->CarExit(0);
        l.frames(2);
        EXPECT_TRUE(onFoot(l));
        EXPECT_LT(glm::length(l.gm->Player->transform().position() - before), 0.05f) << "not moved to the drop point";
    }
    {
        SCOPED_TRACE("pressing get-in far from the car");
        Level l(0, 3);
        l.standBesideCar(25.0f);  // she starts beside it; walked off first
        ASSERT_GT(l.distanceToCar(), 10.0f);
        EXPECT_FALSE(l.active("GameCanvas/CarIn"));
        l.key("F");
        l.seconds(1.2);
        EXPECT_TRUE(onFoot(l));
        EXPECT_TRUE(l.active("GameCanvas/Joystick"));
    }
    {
        SCOPED_TRACE("a level without the car");
        Level l(0, 6);
        ASSERT_FALSE(l.vehicle().activeSelf());
        l.car->CarEnter();
        l.seconds(1.2);
        EXPECT_TRUE(onFoot(l));
        EXPECT_TRUE(l.active("ButtonsCanvas/Pause"));
        EXPECT_TRUE(l.log->containsText("no car in this level"));
    }
}

TEST(CarInteraction, ACarThatGoesAwayNeverLeavesHerHidden) {
    {
        SCOPED_TRACE("destroyed while she drives");
        Level l(0, 3);
        getIn(l);
        const glm::vec3 carAt = l.vehicle().transform().position();
        l.world.destroy(l.vehicle());
        l.frames(3);
        EXPECT_TRUE(onFoot(l));
        const glm::vec3 feet = l.gm->Player->transform().position();
        EXPECT_NEAR(glm::length(glm::vec2(feet.x - carAt.x, feet.z - carAt.z)), 2.2f, 0.3f) << "where the car was";
        EXPECT_TRUE(l.active("GameCanvas/Joystick"));
        EXPECT_FALSE(l.active("GameCanvas/CarIn"));
    }
    {
        SCOPED_TRACE("destroyed during the fade of getting in");
        Level l(0, 3);
        l.standBesideCar();
        l.tap("GameCanvas/CarIn");
        l.world.destroy(l.vehicle());
        l.seconds(1.2);
        EXPECT_TRUE(onFoot(l));
        EXPECT_TRUE(l.active("ButtonsCanvas/Pause")) << "top buttons back";
        EXPECT_TRUE(l.active("GameCanvas/Joystick"));
    }
    {
        SCOPED_TRACE("a drop point the scene does not have");
        Level l(0, 3);
        getIn(l);
        l.car->CarExit(5);
        EXPECT_TRUE(onFoot(l));
        EXPECT_NEAR(l.distanceToCar(), 2.2f, 0.3f) << "beside the car";
        EXPECT_TRUE(l.log->containsText("PlayerDropPosition has no entry 5 (it has 1)"));
    }
}

TEST(CarInteraction, TheOffDutyCarHasNoRoofLightsAndNoSiren) {
    Level l(1, 6);
    getIn(l);
    EXPECT_FALSE(l.at("PoliceCar/TopLights").activeSelf());
    EXPECT_TRUE(l.active("ButtonsCanvas/Siren"));
    EXPECT_FALSE(l.gm->SirenButton->interactable());
    l.tap("ButtonsCanvas/Siren");
    EXPECT_EQ(l.gm->SirenValue, 0);
    EXPECT_FALSE(l.gm->sirenAudiosource->enabled());

    Level police(0, 3);
    getIn(police);
    police.tap("ButtonsCanvas/Siren");
    EXPECT_EQ(police.gm->SirenValue, 1) << "the same button sounds the police car's siren";
    EXPECT_TRUE(police.gm->sirenAudiosource->enabled());
    EXPECT_TRUE(police.active("PoliceCar/TopLights/RedLight"));
}

TEST(CarInteraction, InEveryLevelWithTheCarSheCanGetInDriveAndGetOut) {
    struct Case {
        int mode, level;
    };
    const Case cases[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 10}, {0, 11}, {0, 13}, {1, 6}, {1, 8}};
    for (const Case c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.level));
        Level l(c.mode, c.level);
        ASSERT_TRUE(l.vehicle().activeInHierarchy());
        if (c.mode == 0 && c.level == 1) {
            // This level holds the stick (and with it the car's button) back until her first sprint.
            l.input->setButton("Sprint", true);
            l.frames(1);
            l.input->setButton("Sprint", false);
            l.frames(1);
        }
        getIn(l);
        const glm::vec3 start = l.vehicle().transform().position();
        const int gas = l.press("DrivingCanvas/Gas");
        l.seconds(1.5);
        l.release(gas, "DrivingCanvas/Gas");
        EXPECT_GT(glm::length(l.vehicle().transform().position() - start), 2.0f) << "the car drives";
        ASSERT_TRUE(brakeToAStop(l));
        ASSERT_TRUE(l.active("DrivingCanvas/CarOut"));
        l.tap("DrivingCanvas/CarOut");
        EXPECT_TRUE(onFoot(l));
        EXPECT_NEAR(l.distanceToCar(), 2.2f, 0.3f);
        EXPECT_TRUE(l.active("GameCanvas/Joystick"));
    }
}

TEST(CarInteraction, TheSirenButtonShowsOnlyWhileSheDrives) {
    Level l(0, 2);
    EXPECT_FALSE(l.active("ButtonsCanvas/Siren")) << "on foot at the start";
    getIn(l);
    EXPECT_TRUE(l.active("ButtonsCanvas/Siren"));
    l.tap("DrivingCanvas/CarOut");
    EXPECT_FALSE(l.active("ButtonsCanvas/Siren"));
}

namespace {

// What the player sees of her, the get-in button and the driver's door, in screen pixels.
struct DoorView {
    engine::ScreenRect button;
    engine::ScreenRect her;
    glm::vec2 door{0.0f};
    bool doorInView = false;
};

DoorView doorView(Level& l) {
    DoorView v;
    engine::UiSystem* ui = engine::UiSystem::of(l.world);
    engine::Camera* camera = engine::Camera::active(l.world);
    const glm::vec2 screen = ui->screenSize();
    v.button = ui->screenRect(l.at("GameCanvas/CarIn")).value_or(engine::ScreenRect{});
    const glm::vec3 feet = l.gm->Player->transform().position();
    const glm::vec3 side = camera->transform().right() * 0.3f;
    bool first = true;
    for (const glm::vec3& p : {feet - side, feet + side, feet + glm::vec3(0, 1.8f, 0) - side, feet + glm::vec3(0, 1.8f, 0) + side}) {
        const glm::vec2 q(camera->worldToScreenPoint(p, screen));
        v.her.min = first ? q : glm::min(v.her.min, q);
        v.her.max = first ? q : glm::max(v.her.max, q);
        first = false;
    }
    const glm::vec3 door = camera->worldToScreenPoint(l.at("PoliceCar/DoorPoint").transform().position(), screen);
    v.door = glm::vec2(door);
    v.doorInView = door.z > camera->NearClip && door.x >= 0 && door.y >= 0 && door.x <= screen.x && door.y <= screen.y;
    return v;
}

bool overlap(const engine::ScreenRect& a, const engine::ScreenRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

bool onScreen(const engine::ScreenRect& r, glm::vec2 screen) {
    return r.min.x >= 0 && r.min.y >= 0 && r.max.x <= screen.x && r.max.y <= screen.y;
}

}  // namespace

// Police level 10 starts her beside the patrol car with the get-in button up at once: she faces the
// driver's door, and the button stands beside the door, not over her.
TEST(CarDoorButtons, PoliceLevelTenStartsHerFacingTheDoorWithTheButtonBesideIt) {
    Level l(0, 10);
    l.frames(2);
    ASSERT_TRUE(l.active("GameCanvas/CarIn"));
    const glm::vec3 her = l.gm->Player->transform().position();
    const glm::vec3 door = l.at("PoliceCar/DoorPoint").transform().position();
    const glm::vec3 toDoor = glm::normalize(glm::vec3(door.x - her.x, 0, door.z - her.z));
    EXPECT_GT(glm::dot(l.gm->Player->transform().forward(), toDoor), std::cos(glm::radians(40.0f)))
        << "she faces the driver's door";
    // On the driver's side of the car (its left, where the drop point is), not the passenger's.
    const glm::vec3 fromCar = her - l.vehicle().transform().position();
    EXPECT_LT(glm::dot(fromCar, l.vehicle().transform().right()), -0.5f);

    const DoorView v = doorView(l);
    const glm::vec2 screen = engine::UiSystem::of(l.world)->screenSize();
    ASSERT_TRUE(v.doorInView);
    EXPECT_FALSE(overlap(v.button, v.her)) << "the button keeps off her figure";
    EXPECT_TRUE(onScreen(v.button, screen));
    EXPECT_LT(glm::distance(v.button.centre(), v.door), 0.25f * screen.x) << "it reads as the door's";
    EXPECT_GT(v.button.centre().y, v.her.min.y) << "at the door's height, not down at her feet";
}

// Wherever she stands by the car and wherever the camera looks from, the button sits by the door,
// off her, on screen and off the other buttons; with the door behind the camera it goes back to
// its place in the layout, which keeps off her too.
TEST(CarDoorButtons, TheGetInButtonKeepsBesideTheDoorAndOffHerAndTheOtherButtons) {
    struct Case {
        const char* name;
        float side;      // metres out from the car's left side (+) or right side (-)
        float along;     // metres towards the car's front
        float yawTurn;   // degrees the camera is turned from her facing the car
        float distance;  // the follow camera's distance behind her
        bool doorSeen;   // the door is in the view
    };
    const Case cases[] = {{"at the door", 2.0f, 0.0f, 0.0f, 4.0f, true},
                          {"by the boot", 1.8f, -2.2f, 0.0f, 4.0f, true},
                          {"by the bonnet", 1.8f, 2.2f, 0.0f, 4.0f, true},
                          {"looking along the car", 2.0f, 0.0f, 60.0f, 4.0f, true},
                          {"across the car", -2.0f, 0.0f, 0.0f, 4.0f, true},
                          {"looking back from the car", 2.0f, 0.0f, 180.0f, 4.0f, true},
                          // A close camera between her and the door, looking out: the door is behind it.
                          {"door behind the camera", 2.2f, 0.0f, 180.0f, 0.5f, false}};
    Level l(0, 2);
    engine::UiSystem* ui = engine::UiSystem::of(l.world);
    const glm::vec2 screen = ui->screenSize();
    const std::vector<std::string> others = {"GameCanvas/Controls/Sprint", "GameCanvas/Controls/Eat", "GameCanvas/Joystick",
                                             "GameCanvas/MiniMap", "ButtonsCanvas/Pause", "ButtonsCanvas/SkipLevel"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Object& car = l.vehicle();
        const glm::vec3 at = car.transform().position() - car.transform().right() * c.side +
                             car.transform().forward() * c.along;
        l.gm->Player->transform().setPosition({at.x, car.transform().position().y - 0.25f, at.z});
        const glm::vec3 toCar = car.transform().position() - at;
        const float facing = glm::degrees(std::atan2(toCar.x, toCar.z));
        l.gm->Player->transform().setRotation(engine::Transform::eulerToQuat({0, facing, 0}));
        engine::FollowCamera::Instance->Yaw = facing + c.yawTurn;
        engine::FollowCamera::Instance->Distance = c.distance;
        l.frames(3);
        ASSERT_TRUE(l.active("GameCanvas/CarIn"));
        const DoorView v = doorView(l);
        EXPECT_EQ(v.doorInView, c.doorSeen);
        EXPECT_FALSE(overlap(v.button, v.her)) << "button " << v.button.min.x << ".." << v.button.max.x << ", her "
                                               << v.her.min.x << ".." << v.her.max.x;
        EXPECT_TRUE(onScreen(v.button, screen));
        for (const std::string& other : others) {
            if (!l.active(other)) continue;
            const auto rect = ui->screenRect(l.at(other));
            ASSERT_TRUE(rect);
            EXPECT_FALSE(overlap(v.button, *rect)) << other;
        }
        if (c.doorSeen) EXPECT_LT(glm::distance(v.button.centre(), v.door), 0.3f * screen.x);
        // And the button is the one a tap there reaches.
        EXPECT_EQ(ui->checkReach(l.at("GameCanvas/CarIn")).reach, engine::UiSystem::Reach::Reachable);
    }
}
