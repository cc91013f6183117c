// Harness command for driving the player's car, as a player would with the
// keyboard or a controller:
//
//   drive-to PATH [within METRES] [timeout SECONDS]
//       Drives the player's car (the active object tagged "PlayerCar") to
//       the object at PATH through the input layer: the throttle axis
//       ("Vertical") for gas and brake, the steering axis ("Horizontal")
//       turned towards the target. It slows down on the way in, and is done
//       once the car is within METRES of the target on the ground plane
//       (3 unless given) and has come to a stop (below 0.5 m/s), or once the
//       game has frozen the car on the way (a destination marker stops it on
//       arrival). Fails when the car is frozen to begin with (she is not in
//       it), or after SECONDS (40 unless given) of frame time, with where the
//       car is. Throttle and steering are let go either way. It drives with
//       the device `steer-with` chose (app/HarnessSteering.h): the named axes,
//       the keys W A S D, or a controller's left stick.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Harness.h"
#include "app/HarnessSteering.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"

namespace app {

namespace {

constexpr float kTopSpeed = 14.0f;        // m/s the harness drives at on a clear road
constexpr float kTurnSpeed = 6.0f;        // m/s while the target is well off to one side
constexpr float kPlannedBraking = 4.0f;   // m/s² it plans to slow down with before the target
constexpr float kFullLockDegrees = 25.0f; // the target this far off the bonnet gets full steering
constexpr float kStopped = 0.5f;          // m/s

struct DriveArgs {
    std::string path;
    double within = 3.0;
    double timeout = 40.0;
};

// The path (quoted when it has spaces, or everything before the options) and the optional
// "within" and "timeout" pairs after it.
std::string parseDrive(const ScriptLine& line, DriveArgs& out) {
    const char* usage = "usage: drive-to PATH [within METRES] [timeout SECONDS]";
    std::size_t trailing = 0;
    if (std::string problem = readTrailingOptions(
            line, {{"within", "the distance", &out.within}, {"timeout", "the time", &out.timeout}}, trailing);
        !problem.empty())
        return problem;
    if (std::string problem = checkLeading(line, trailing, usage); !problem.empty()) return problem;
    out.path = *leadingPart(line, trailing);
    return "";
}

std::string metres(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

void letGo(CommandContext& c) { letGoSteering(c); }

StepResult driveTo(const ScriptLine& line, CommandContext& c) {
    DriveArgs args;
    parseDrive(line, args);
    engine::Object* car = c.world.findWithTag("PlayerCar");
    engine::Object* target = c.world.findByPath(args.path);
    // A marker on the way that stops the car removes itself as it does: the game ended the drive there.
    if (car && !target && c.frames > 0) {
        const auto* stopped = car->getComponent<engine::Rigidbody>();
        if (stopped && stopped->constraints() == engine::RigidbodyConstraints::FreezeAll) {
            letGo(c);
            return StepResult::Done;
        }
    }
    // The game took the car away on the way (a drive cutscene swaps it for its double): the drive is over.
    if (!car && c.frames > 0) {
        letGo(c);
        return StepResult::Done;
    }
    if (!car || !target) {
        letGo(c);
        c.failure = car ? "drive-to " + args.path + ": expected an object at that path, found none"
                        : "drive-to " + args.path + ": expected an active object tagged \"PlayerCar\", found none";
        return StepResult::Failed;
    }
    const auto* body = car->getComponent<engine::Rigidbody>();
    const glm::vec3 from = car->transform().position();
    const glm::vec3 to = target->transform().position();
    const glm::vec2 gap(to.x - from.x, to.z - from.z);
    const float distance = glm::length(gap);
    const glm::vec3 f3 = car->transform().forward();
    glm::vec2 forward(f3.x, f3.z);
    forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : glm::vec2(0, 1);
    const glm::vec3 velocity = body ? body->velocity() : glm::vec3(0.0f);
    const float speed = glm::dot(glm::vec2(velocity.x, velocity.z), forward);

    if (distance <= args.within) {
        if (std::abs(speed) < kStopped) {
            letGo(c);
            return StepResult::Done;
        }
        // Brake (never so long that it backs up) until the car stands.
        steer(c, {0.0f, speed > kStopped ? -1.0f : 0.0f});
        return StepResult::Continue;
    }
    const double elapsed = c.world.time().unscaledTime() - c.startedAt;
    const bool frozen = body && body->constraints() == engine::RigidbodyConstraints::FreezeAll;
    // Frozen after the first frame means it was free then (a frozen first frame fails below): the game stopped it.
    if (frozen && c.frames > 0) {
        letGo(c);
        return StepResult::Done;
    }
    if (frozen || elapsed + 1e-9 >= args.timeout) {
        letGo(c);
        const std::string found = metres(distance) + " m away at (" + metres(from.x) + ", " + metres(from.z) +
                                  "), going " + metres(speed) + " m/s (the target is at (" + metres(to.x) + ", " +
                                  metres(to.z) + "))";
        c.failure = frozen ? "drive-to " + args.path + ": expected a car free to drive, found it frozen " + found
                           : "drive-to " + args.path + ": expected the car within " + metres(args.within) + " m of it within " +
                                 metres(args.timeout) + " s, found it " + found;
        return StepResult::Failed;
    }
    const glm::vec2 way = gap / distance;
    const glm::vec2 right(forward.y, -forward.x);  // +X is to the right of +Z
    const float offBonnet = glm::degrees(std::atan2(glm::dot(way, right), glm::dot(way, forward)));
    float wanted = std::min(kTopSpeed, std::sqrt(2.0f * kPlannedBraking * std::max(0.0f, distance - float(args.within))) + 1.0f);
    if (std::abs(offBonnet) > 45.0f) wanted = std::min(wanted, kTurnSpeed);
    float pedal = 0.0f;
    if (speed < wanted) pedal = 1.0f;
    else if (speed > wanted + 2.0f && speed > 1.0f) pedal = -1.0f;
    steer(c, {std::clamp(offBonnet / kFullLockDegrees, -1.0f, 1.0f), pedal});
    return StepResult::Continue;
}

const bool registered = [] {
    Harness::registerCommand("drive-to", HarnessCommand{[](const ScriptLine& l) {
                                                         DriveArgs args;
                                                         return parseDrive(l, args);
                                                     },
                                                     driveTo});
    return true;
}();

}  // namespace

}  // namespace app
