#pragma once
// The shipped gameplay scene at one level, with scripted input and 1/60 s
// frames, for the car tests: taps and presses on interface elements by path
// go through pointer routing as a finger's would, keys and axes through the
// input layer.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameManager.h"
#include "game/vehicles/CarInteraction.h"

namespace vehicletest {

constexpr double kFrame = 1.0 / 60.0;

inline std::string fixtureRoot() { return std::string(VELMORRA_TEST_FIXTURES) + "/vehicles"; }

struct Level {
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    engine::ScopedLogSink scope{log};
    engine::World world;
    std::shared_ptr<engine::ScriptedInput> input = std::make_shared<engine::ScriptedInput>();
    game::GameManager* gm = nullptr;
    game::CarInteraction* car = nullptr;
    int nextFinger = 1;

    // Loads the level and, unless told otherwise, closes its instruction box as the player would.
    explicit Level(int mode, int level, bool closeInfoBox = true) {
        world.assets().addRootFront(fixtureRoot());
        world.addInputSource(input);
        world.settings().setInt("CurrentMode", mode);
        world.settings().setInt("Level", level);
        EXPECT_TRUE(world.loadSceneNow("MainScene"));
        world.step(kFrame);
        gm = game::GameManager::Instance.get();
        EXPECT_TRUE(gm);
        car = gm ? gm->object().getComponent<game::CarInteraction>() : nullptr;
        EXPECT_TRUE(car);
        if (closeInfoBox) {
            // A level that opens with a cutscene is skipped to its instruction box, as a player in a hurry would.
            if (active("GameCanvas/SkipButton")) {
                tap("GameCanvas/SkipButton");
                seconds(1.5);
            }
            tap("PopupCanvas/InfoBox/OK");
        }
    }
    ~Level() { game::GameManager::Instance.reset(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

    engine::Object& at(const std::string& path) {
        engine::Object* o = world.findByPath(path);
        if (!o) ADD_FAILURE() << "no object at " << path;
        return o ? *o : world.createObject("missing " + path);
    }
    bool active(const std::string& path) { return at(path).activeInHierarchy(); }
    engine::Object& vehicle() { return *gm->PlayerVehicle; }
    engine::Rigidbody& body() { return *vehicle().getComponent<engine::Rigidbody>(); }

    glm::vec2 centre(const std::string& path) {
        auto rect = engine::UiSystem::of(world)->screenRect(at(path));
        EXPECT_TRUE(rect.has_value()) << path << " has no screen rectangle";
        return rect ? rect->centre() : glm::vec2(-1.0f);
    }
    // A finger down and up on the element, a frame each.
    void tap(const std::string& path) {
        const glm::vec2 point = centre(path);
        const int finger = nextFinger++;
        input->beginTouch(finger, point);
        frames(1);
        input->endTouch(finger, point);
        frames(1);
    }
    // A finger kept down on the element; returns it for release().
    int press(const std::string& path) {
        const int finger = nextFinger++;
        input->beginTouch(finger, centre(path));
        frames(1);
        return finger;
    }
    void release(int finger, const std::string& path) {
        input->endTouch(finger, centre(path));
        frames(1);
    }
    void key(const std::string& name) {
        input->setKey(name, true);
        frames(1);
        input->setKey(name, false);
        frames(1);
    }
    // The player put down at the car's side, facing it, as if she had walked there.
    void standBesideCar(float metres = 2.5f) {
        engine::Object& parked = vehicle();
        gm->Player->transform().setPosition(parked.transform().position() - parked.transform().right() * metres +
                                            glm::vec3(0, 0.1f, 0));
        frames(2);
    }
    float distanceToCar() {
        const glm::vec3 d = gm->Player->transform().position() - vehicle().transform().position();
        return glm::length(glm::vec2(d.x, d.z));
    }
    int logged(const std::string& text) {
        int n = 0;
        for (const auto& r : log->records()) n += r.message.find(text) != std::string::npos;
        return n;
    }
};

}  // namespace vehicletest
