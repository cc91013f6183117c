// Harness commands for walking the player about and checking where things are:
//
//   walk-to PATH [within METRES] [timeout SECONDS]
//       Steers the on-foot player (the active object tagged "Player") to the
//       object at PATH through the input layer, as a player would: the stick
//       ("Horizontal", "Vertical") pushed towards the target as seen from the
//       view, and, when a follow camera turns the player with the look pad, the
//       look pad ("LookX") turned towards it. Done once the player stands within
//       METRES of it on the ground plane (1 unless given), or once the target,
//       there when the walk began, is gone (a marker that removes itself as
//       she walks into it); fails after SECONDS
//       (30 unless given). The stick and the look pad are let go either way.
//       After `steer-with keys` it walks with W A S D instead (no look), after
//       `steer-with pad` with a controller's sticks (app/HarnessSteering.h).
//       The view is the active camera, else the object tagged "MainCamera",
//       else the world's axes.
//
//   expect-near PATH PATH METRES
//       The two objects are at most METRES apart (straight-line distance).
//       A path with spaces is quoted: "Levels/Police Level 6/Marker 1".

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/Harness.h"
#include "app/HarnessSteering.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/kits/FollowCamera.h"
#include "engine/scene3d/Camera.h"

namespace app {

namespace {

struct WalkArgs {
    std::string path;
    double within = 1.0;
    double timeout = 30.0;
};

// The path is everything before the optional "within" and "timeout" pairs.
std::string parseWalk(const ScriptLine& line, WalkArgs& out) {
    const char* usage = "usage: walk-to PATH [within METRES] [timeout SECONDS]";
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

std::string flat(const glm::vec3& p) { return "(" + metres(p.x) + ", " + metres(p.z) + ")"; }

// The view the stick is relative to: forward and right on the ground plane.
void viewAxes(engine::World& world, glm::vec2& forward, glm::vec2& right) {
    forward = {0.0f, 1.0f};
    right = {1.0f, 0.0f};
    const engine::Transform* view = nullptr;
    if (engine::Camera* camera = engine::Camera::active(world)) view = &camera->transform();
    else if (engine::Object* tagged = world.findWithTag("MainCamera")) view = &tagged->transform();
    if (!view) return;
    const glm::vec3 f = view->forward();
    if (glm::length(glm::vec2(f.x, f.z)) < 1e-4f) {
        // Looking straight down: the camera's up is the way ahead.
        const glm::vec3 u = view->up();
        forward = glm::normalize(glm::vec2(u.x, u.z));
    } else {
        forward = glm::normalize(glm::vec2(f.x, f.z));
    }
    // +X is to the right of +Z.
    right = {forward.y, -forward.x};
}

void letGo(CommandContext& c) { letGoSteering(c); }

StepResult walkTo(const ScriptLine& line, CommandContext& c) {
    WalkArgs args;
    parseWalk(line, args);
    engine::Object* player = c.world.findWithTag("Player");
    engine::Object* target = c.world.findByPath(args.path);
    // A marker she walks into removes itself as she arrives: the game ended the walk there.
    if (player && !target && c.frames > 0) {
        letGo(c);
        return StepResult::Done;
    }
    if (!player || !target) {
        letGo(c);
        c.failure = player ? "walk-to " + args.path + ": expected an object at that path, found none"
                           : "walk-to " + args.path + ": expected an active object tagged \"Player\", found none";
        return StepResult::Failed;
    }
    const glm::vec3 from = player->transform().position();
    const glm::vec3 to = target->transform().position();
    const glm::vec2 gap(to.x - from.x, to.z - from.z);
    const double distance = glm::length(gap);
    if (distance <= args.within) {
        letGo(c);
        return StepResult::Done;
    }
    const double elapsed = c.world.time().unscaledTime() - c.startedAt;
    if (elapsed + 1e-9 >= args.timeout) {
        letGo(c);
        c.failure = "walk-to " + args.path + ": expected the player within " + metres(args.within) + " m of it within " +
                    metres(args.timeout) + " s, found her " + metres(distance) + " m away at " + flat(from) +
                    " (the target is at " + flat(to) + ")";
        return StepResult::Failed;
    }
    glm::vec2 forward, right;
    viewAxes(c.world, forward, right);
    const glm::vec2 way = gap / float(distance);
    // With a follow camera that turns her, the look pad brings her round to face the target.
    float look = 0.0f;
    if (engine::FollowCamera* camera = engine::FollowCamera::Instance.get();
        camera && camera->isActiveAndEnabled() && camera->TurnTarget && camera->LookSensitivity > 0.0f) {
        const float degrees = glm::degrees(std::atan2(glm::dot(way, right), glm::dot(way, forward)));
        look = std::clamp(degrees / camera->LookSensitivity, -1.0f, 1.0f);
    }
    steer(c, {glm::dot(way, right), glm::dot(way, forward)}, look);
    return StepResult::Continue;
}

StepResult expectNear(const ScriptLine& line, CommandContext& c) {
    engine::Object* a = c.world.findByPath(line.args[0]);
    engine::Object* b = c.world.findByPath(line.args[1]);
    const double most = *parseNumber(line.args[2]);
    for (const auto* missing : {a ? nullptr : &line.args[0], b ? nullptr : &line.args[1]}) {
        if (!missing) continue;
        c.failure = "expected \"" + line.args[0] + "\" within " + line.args[2] + " m of \"" + line.args[1] +
                    "\", found no object at \"" + *missing + "\"";
        return StepResult::Failed;
    }
    const double distance = glm::length(a->transform().position() - b->transform().position());
    if (distance <= most + 1e-6) return StepResult::Done;
    c.failure = "expected \"" + line.args[0] + "\" within " + line.args[2] + " m of \"" + line.args[1] + "\", found it " +
                metres(distance) + " m away";
    return StepResult::Failed;
}

const bool registered = [] {
    Harness::registerCommand("walk-to", HarnessCommand{[](const ScriptLine& l) {
                                                        WalkArgs args;
                                                        return parseWalk(l, args);
                                                    },
                                                    walkTo});
    Harness::registerCommand("expect-near",
                             HarnessCommand{[](const ScriptLine& l) {
                                             if (l.args.size() != 3)
                                                 return std::string(
                                                     "usage: expect-near PATH PATH METRES (quote a path with spaces: "
                                                     "\"Levels/Police Level 6/Marker 1\")");
                                             if (const auto d = parseNumber(l.args[2]); !d || *d <= 0)
                                                 return std::string("expect-near: the distance must be a positive number");
                                             return std::string();
                                         },
                                         expectNear});
    return true;
}();

}  // namespace

}  // namespace app
