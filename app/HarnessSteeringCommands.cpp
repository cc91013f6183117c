/*
 * Remembers which input device a script steers with and turns a wanted push into input for that
 * device. The choice is a service on the world, written by steer-with and looked up afresh by each
 * steer() and letGoSteering() call, so both act on the same device until it changes. What steer()
 * writes is not undone here until another steer() or a letGoSteering() overwrites it.
 */
#include "app/HarnessSteering.h"

#include <memory>

#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace app {

namespace {

// The script's choice, kept on its world (a fresh world per run starts on the stick).
struct SteeringChoice {
    Steering steering = Steering::Stick;
};

// The comparison is strict and made per axis: a move of (0.5, 0.2) holds D alone, while (0.5, 0.5)
// holds D and W.
constexpr float kKeyPush = 0.33f;

// Writes all four keys every time, so a key that is no longer wanted is released by the same call
// that presses another.
void allKeys(CommandContext& c, bool right, bool left, bool up, bool down) {
    c.input.setKey("D", right);
    c.input.setKey("A", left);
    c.input.setKey("W", up);
    c.input.setKey("S", down);
}

const bool registered = [] {
    Harness::registerCommand(
        "steer-with",
        HarnessCommand{[](const ScriptLine& l) {
                           if (l.args.size() != 1 || (l.args[0] != "keys" && l.args[0] != "pad" && l.args[0] != "stick"))
                               return std::string("usage: steer-with keys|pad|stick");
                           return std::string();
                       },
                       [](const ScriptLine& l, CommandContext& c) {
                           // Has to come before the new choice is stored: it clears only the
                           // current device, so keys held before a switch to the pad would
                           // otherwise stay down.
                           letGoSteering(c);
                           auto choice = std::make_shared<SteeringChoice>();
                           choice->steering = l.args[0] == "keys" ? Steering::Keys
                                              : l.args[0] == "pad" ? Steering::Pad
                                                                   : Steering::Stick;
                           c.world.setService<SteeringChoice>(choice);
                           return StepResult::Done;
                       }});
    return true;
}();

}  // namespace

Steering steeringOf(engine::World& world) {
    const auto* choice = world.service<SteeringChoice>();
    // Null means no steer-with has run in this world.
    return choice ? choice->steering : Steering::Stick;
}

void steer(CommandContext& c, glm::vec2 move, float look) {
    switch (steeringOf(c.world)) {
        case Steering::Stick:
            c.input.setAxis("Horizontal", move.x);
            c.input.setAxis("Vertical", move.y);
            c.input.setAxis("LookX", look);
            break;
        case Steering::Keys:
            allKeys(c, move.x > kKeyPush, move.x < -kKeyPush, move.y > kKeyPush, move.y < -kKeyPush);
            break;
        case Steering::Pad:
            c.input.setAxis("PadLeftX", move.x);
            c.input.setAxis("PadLeftY", move.y);
            c.input.setAxis("PadRightX", look);
            break;
    }
}

void letGoSteering(CommandContext& c) {
    switch (steeringOf(c.world)) {
        case Steering::Stick:
            c.input.setAxis("Horizontal", 0.0f);
            c.input.setAxis("Vertical", 0.0f);
            c.input.setAxis("LookX", 0.0f);
            break;
        case Steering::Keys: allKeys(c, false, false, false, false); break;
        case Steering::Pad:
            c.input.setAxis("PadLeftX", 0.0f);
            c.input.setAxis("PadLeftY", 0.0f);
            c.input.setAxis("PadRightX", 0.0f);
            break;
    }
}

}  // namespace app
