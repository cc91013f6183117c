#pragma once
// Small components the engine tests are built from. Recorder writes every
// hook it receives into a shared journal as "label:hook".

#include <functional>
#include <string>
#include <vector>

#include <glm/ext/quaternion_float.hpp>
#include <glm/glm.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Colour.h"
#include "engine/core/Component.h"
#include "engine/core/MethodBinding.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace testing_support {

std::vector<std::string>& journal();
void clearJournal();

class Recorder : public engine::Component {
public:
    std::string label = "r";
    engine::ObjectRef Target;
    std::vector<engine::ObjectRef> Targets;
    // Optional behaviour a test plugs in.
    std::function<void(Recorder&)> whenUpdating;
    std::function<void(Recorder&)> whenStarting;

    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onStart() override {
        note("start");
        if (whenStarting) whenStarting(*this);
    }
    void onFixedUpdate() override { note("fixed"); }
    void onUpdate() override {
        note("update");
        if (whenUpdating) whenUpdating(*this);
    }
    void onLateUpdate() override { note("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }

    void Ping() { note("Ping"); }
    void PingWith(int value) { note("Ping " + std::to_string(value)); }
    void note(const std::string& what) { journal().push_back(label + ":" + what); }
};

// Runs first: the level controller's place in the execution order.
class EarlyRecorder : public Recorder {};

// Only updates; the frame lists should hold it once.
class Counter : public engine::Component {
public:
    int updates = 0;
    int Value = 0;
    void onUpdate() override { ++updates; }
    void Add() { ++Value; }
};

// Holds one field of each kind the loader reads.
class Everything : public engine::Component {
public:
    bool Flag = false;
    int Count = 0;
    float Speed = 0;
    std::string Text;
    glm::vec3 Offset{0};
    glm::quat Turn{1, 0, 0, 0};
    engine::Colour Tint;
    engine::ObjectRef Other;
    engine::Ref<Counter> CounterRef;
    std::vector<engine::ObjectRef> Items;
    std::vector<int> Numbers;
    std::vector<engine::MethodBinding> OnClick;
    engine::TemplateAsset Spawn;
};

}  // namespace testing_support
