#pragma once
// Fixtures for the character tests: a world with the characters' fixture
// assets, a flat 60 m floor under a navigation surface, characters built in
// code the way the scenes build them, scripted input and 1/60 s frames.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GameManager.h"

namespace chartest {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kDt = 1.0f / 60.0f;

inline std::string fixtureRoot() { return std::string(VELMORRA_TEST_FIXTURES); }

class CharacterWorld : public ::testing::Test {
protected:
    CharacterWorld() : m_scope(log) {
        world.assets().addRootFront(fixtureRoot());
        world.addInputSource(input);
    }
    ~CharacterWorld() override { game::GameManager::Instance.reset(); }

    // A static floor whose top is at y = 0, under a navigation surface.
    engine::Object& flatGround(float size = 60.0f) {
        engine::Object& surface = world.createObject("Town");
        surface.addComponent<engine::NavMeshSurface>();
        engine::Object& floor = world.createObject("Floor", &surface);
        floor.transform().setPosition({0, -0.5f, 0});
        floor.addComponent<engine::BoxCollider>().Size = {size, 1.0f, size};
        return surface;
    }
    engine::Object& point(const std::string& name, glm::vec3 at) {
        engine::Object& o = world.createObject(name);
        o.transform().setPosition(at);
        return o;
    }
    // A walker: an agent and, on a model child, an animator with the character flags.
    engine::Object& walker(const std::string& name, glm::vec3 at, bool trigger = false) {
        engine::Object& o = world.createObject(name);
        o.setTag("AI_Bot");
        o.transform().setPosition(at);
        auto& agent = o.addComponent<engine::NavMeshAgent>();
        agent.Radius = 0.4f;
        if (trigger) {
            // Triggers hear a walker that has a body.
            auto& capsule = o.addComponent<engine::CapsuleCollider>();
            capsule.Radius = 0.4f;
            capsule.Height = 1.8f;
            capsule.Centre = {0, 0.9f, 0};
            auto& body = o.addComponent<engine::Rigidbody>();
            body.IsKinematic = true;
            body.UseGravity = false;
        }
        engine::Object& model = world.createObject("Model", &o);
        model.addComponent<engine::Animator>().setController(engine::AnimatorControllerAsset{"characters"});
        return o;
    }
    engine::Animator& animatorOf(engine::Object& character) {
        return *character.getComponentInChildren<engine::Animator>(true);
    }
    // The player on foot: a mover, tag "Player".
    engine::Object& player(glm::vec3 at) {
        engine::Object& o = world.createObject("Player");
        o.setTag("Player");
        o.transform().setPosition(at);
        auto& mover = o.addComponent<engine::CharacterMover>();
        mover.Radius = 0.4f;
        mover.Height = 1.8f;
        mover.Centre = {0, 0.9f, 0};
        return o;
    }

    void run(int frames) {
        for (int i = 0; i < frames; ++i) world.step(kFrame);
    }
    void seconds(double s) { run(static_cast<int>(s * 60.0 + 0.5)); }
    // Frames until `done` holds, at most `limit` seconds; false when it never did.
    template <class F>
    bool runUntil(F&& done, double limit) {
        for (int i = 0; i < static_cast<int>(limit * 60.0); ++i) {
            if (done()) return true;
            world.step(kFrame);
        }
        return done();
    }
    bool warned(const std::string& fragment) const {
        for (const auto& r : log->records())
            if (r.level == engine::LogLevel::Warning && r.message.find(fragment) != std::string::npos) return true;
        return false;
    }
    bool anyError() const {
        for (const auto& r : log->records())
            if (r.level == engine::LogLevel::Error) return true;
        return false;
    }

    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
    engine::World world;
    std::shared_ptr<engine::ScriptedInput> input = std::make_shared<engine::ScriptedInput>();

private:
    engine::ScopedLogSink m_scope;
};

inline float flatDistance(const engine::Object& a, const glm::vec3& b) {
    const glm::vec3 d = a.transform().position() - b;
    return glm::length(glm::vec2(d.x, d.z));
}

}  // namespace chartest
