#pragma once
// Fixtures for the on-foot tests: a world with the player fixture assets, a
// floor, the player rig as the gameplay scene builds it (character mover,
// PlayerMove, PlayerAnimationC, a model child with an animator, the sprint
// button with its sprites), a level controller that is not started (its
// start would lay out a whole level), scripted input and 1/60 s frames.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/kits/TouchControlsButtonSprites.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/ui/Image.h"
#include "game/core/GameManager.h"
#include "game/player/PlayerAnimationC.h"
#include "game/player/PlayerMove.h"

namespace playertest {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kWalk = 2.0f;
constexpr float kRun = 5.0f;

inline std::string fixtureRoot() { return std::string(VELMORRA_TEST_FIXTURES) + "/player"; }

struct PlayerRig {
    engine::Object* object = nullptr;
    engine::Object* model = nullptr;
    engine::Object* sprintButton = nullptr;
    game::PlayerMove* move = nullptr;
    game::PlayerAnimationC* animation = nullptr;
    engine::CharacterMover* mover = nullptr;
    engine::Animator* animator = nullptr;
    engine::TouchControlsButtonSprites* sprites = nullptr;

    glm::vec3 position() const { return object->transform().position(); }
};

class PlayerWorld : public ::testing::Test {
protected:
    PlayerWorld() : m_scope(log) {
        world.assets().addRootFront(fixtureRoot());
        world.addInputSource(input);
    }
    ~PlayerWorld() override { game::GameManager::Instance.reset(); }

    // A static slab whose top is at `top`, centred on `centre` across.
    engine::Object& floor(float top = 0.0f, glm::vec2 centre = {0, 0}, glm::vec2 size = {200, 200},
                          const std::string& name = "Floor") {
        engine::Object& o = world.createObject(name);
        o.transform().setPosition({centre.x, top - 0.5f, centre.y});
        o.addComponent<engine::BoxCollider>().Size = {size.x, 1.0f, size.y};
        return o;
    }

    // The player with her feet at `feet`, turned `yaw` degrees about +Y.
    PlayerRig makePlayer(glm::vec3 feet = {0, 0.01f, 0}, float yaw = 0.0f) {
        PlayerRig rig;
        rig.sprintButton = &world.createObject("Sprint");
        rig.sprintButton->addComponent<engine::Image>();
        rig.sprites = &rig.sprintButton->addComponent<engine::TouchControlsButtonSprites>();
        rig.sprites->NeutralSprite = engine::SpriteAsset{"controls/walk"};

        rig.object = &world.createObject("Player");
        rig.object->setTag("Player");
        rig.object->transform().setPosition(feet);
        rig.object->transform().setRotation(engine::Transform::eulerToQuat({0, yaw, 0}));
        rig.mover = &rig.object->addComponent<engine::CharacterMover>();
        rig.mover->Radius = 0.3f;
        rig.mover->Height = 1.8f;
        rig.mover->Centre = {0, 0.9f, 0};
        rig.move = &rig.object->addComponent<game::PlayerMove>();
        rig.move->Walkspeed = kWalk;
        rig.move->RunSpeed = kRun;
        rig.move->CFSprint = rig.sprintButton;
        rig.move->walksprite = engine::SpriteAsset{"controls/walk"};
        rig.move->runsprite = engine::SpriteAsset{"controls/run"};
        rig.animation = &rig.object->addComponent<game::PlayerAnimationC>();

        rig.model = &world.createObject("Model", rig.object);
        rig.animator = &rig.model->addComponent<engine::Animator>();
        rig.animator->setController(engine::AnimatorControllerAsset{"flags"});
        rig.animation->mainModel = rig.model;
        return rig;
    }

    // The scene's level controller, registered as the instance but never started.
    game::GameManager& levelController(int levelIndex) {
        engine::Object& o = world.createObject("Level");
        auto& gm = o.addComponent<game::GameManager>();
        gm.setEnabled(false);
        gm.ID = levelIndex;
        game::GameManager::Instance = &gm;
        return gm;
    }

    void run(int frames) {
        for (int i = 0; i < frames; ++i) world.step(kFrame);
    }
    // Frames until the player's last move touched the ground (at most two seconds).
    bool land(const PlayerRig& rig) {
        for (int i = 0; i < 120; ++i) {
            world.step(kFrame);
            if (rig.mover->isGrounded()) return true;
        }
        return false;
    }
    // A press of an input button: down for one frame, then up.
    void tapButton(const std::string& name) {
        input->setButton(name, true);
        world.step(kFrame);
        input->setButton(name, false);
        world.step(kFrame);
    }
    void stick(float h, float v) {
        input->setAxis("Horizontal", h);
        input->setAxis("Vertical", v);
    }

    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    engine::World world;
    std::shared_ptr<engine::ScriptedInput> input = std::make_shared<engine::ScriptedInput>();

private:
    engine::ScopedLogSink m_scope;
};

}  // namespace playertest
