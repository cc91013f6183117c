// Harness checks on scene objects: where they stand, whether they are gone,
// and whether a component of theirs is enabled.
//
//   expect-position PATH X Y Z within METRES
//       The object's world position is at most METRES from (X, Y, Z).
//   expect-rotation PATH X Y Z within DEGREES
//       Its world rotation is at most DEGREES from the one the scene format
//       writes as [X, Y, Z] (degrees, applied Z, then X, then Y). Rotations are
//       compared as rotations, so [0, 360, 0] matches [0, 0, 0].
//   expect-gone PATH
//       No object is at PATH: it was destroyed, or never was (an inactive
//       object is still there; see expect-active).
//   expect-component PATH TYPE enabled|disabled
//       The object's first component of TYPE (or of a type derived from it) is
//       enabled, or not. The object's own activity does not count.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/Harness.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace app {

namespace {

std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}

std::string triple(const glm::vec3& v) { return "(" + number(v.x) + ", " + number(v.y) + ", " + number(v.z) + ")"; }

// PATH X Y Z within LIMIT; the limit is not negative.
std::string validatePlacement(const ScriptLine& line, const char* usage) {
    const std::size_t n = line.args.size();
    if (n < 6 || line.args[n - 2] != "within") return usage;
    if (std::string problem = checkLeading(line, 5, usage); !problem.empty()) return problem;
    for (std::size_t i = n - 5; i < n - 2; ++i)
        if (!parseNumber(line.args[i])) return usage;
    const auto limit = parseNumber(line.args[n - 1]);
    if (!limit || *limit < 0) return std::string(line.command) + ": the limit after \"within\" must be a number, 0 or more";
    return "";
}

glm::vec3 wantedTriple(const ScriptLine& line) {
    const std::size_t n = line.args.size();
    return {static_cast<float>(*parseNumber(line.args[n - 5])), static_cast<float>(*parseNumber(line.args[n - 4])),
            static_cast<float>(*parseNumber(line.args[n - 3]))};
}

engine::Object* placed(const ScriptLine& line, CommandContext& c, const std::string& path, const char* what) {
    engine::Object* o = c.world.findByPath(path);
    if (!o)
        c.failure = "expected \"" + path + "\" " + what + " " + triple(wantedTriple(line)) + ", found no object at that path";
    return o;
}

StepResult expectPosition(const ScriptLine& line, CommandContext& c) {
    const std::string path = *leadingPart(line, 5);
    engine::Object* o = placed(line, c, path, "at");
    if (!o) return StepResult::Failed;
    const glm::vec3 want = wantedTriple(line);
    const double within = *parseNumber(line.args.back());
    const glm::vec3 found = o->transform().position();
    const double distance = glm::length(found - want);
    if (distance <= within + 1e-6) return StepResult::Done;
    c.failure = "expected \"" + path + "\" at " + triple(want) + " within " + line.args.back() + " m, found it at " +
                triple(found) + ", " + number(distance) + " m away";
    return StepResult::Failed;
}

StepResult expectRotation(const ScriptLine& line, CommandContext& c) {
    const std::string path = *leadingPart(line, 5);
    engine::Object* o = placed(line, c, path, "turned to");
    if (!o) return StepResult::Failed;
    const glm::vec3 want = wantedTriple(line);
    const double within = *parseNumber(line.args.back());
    const glm::quat found = o->transform().rotation();
    // The angle of the rotation that takes one to the other; q and -q are the same rotation.
    const float dot = std::min(1.0f, std::abs(glm::dot(glm::normalize(found), engine::Transform::eulerToQuat(want))));
    const double degrees = glm::degrees(2.0 * std::acos(double(dot)));
    if (degrees <= within + 1e-3) return StepResult::Done;
    c.failure = "expected \"" + path + "\" turned to " + triple(want) + " within " + line.args.back() +
                " degrees, found it at " + triple(engine::Transform::quatToEuler(found)) + ", " + number(degrees) +
                " degrees off";
    return StepResult::Failed;
}

StepResult expectGone(const ScriptLine& line, CommandContext& c) {
    const std::string path = *leadingPart(line, 0);
    const engine::Object* o = c.world.findByPath(path);
    if (!o || o->isDestroyed()) return StepResult::Done;
    c.failure = "expected no object at \"" + path + "\", found one, " +
                (o->activeInHierarchy() ? "active" : (o->activeSelf() ? "inactive through a parent" : "inactive"));
    return StepResult::Failed;
}

std::string validateComponent(const ScriptLine& line) {
    const char* usage = "usage: expect-component PATH TYPE enabled|disabled";
    const std::size_t n = line.args.size();
    if (n < 3 || (line.args[n - 1] != "enabled" && line.args[n - 1] != "disabled")) return usage;
    if (std::string problem = checkLeading(line, 2, usage); !problem.empty()) return problem;
    if (!engine::TypeRegistry::find(line.args[n - 2]))
        return "expect-component: no component type is called \"" + line.args[n - 2] + "\"";
    return "";
}

StepResult expectComponent(const ScriptLine& line, CommandContext& c) {
    const std::string path = *leadingPart(line, 2);
    const std::string& type = line.args[line.args.size() - 2];
    const bool want = line.args.back() == "enabled";
    const std::string expected = "the " + type + " on \"" + path + "\" to be " + line.args.back();
    const engine::Object* o = c.world.findByPath(path);
    if (!o) {
        c.failure = "expected " + expected + ", found no object at that path";
        return StepResult::Failed;
    }
    const engine::Component* component = o->getComponent(type);
    if (!component) {
        std::string has;
        for (const auto& other : o->components())
            if (!other->isDestroyed()) has += (has.empty() ? "" : ", ") + other->typeName();
        c.failure = "expected " + expected + ", found no " + type + " on it (it has " +
                    (has.empty() ? std::string("no components") : has) + ")";
        return StepResult::Failed;
    }
    if (component->enabled() == want) return StepResult::Done;
    c.failure = "expected " + expected + ", found it " + (component->enabled() ? "enabled" : "disabled");
    return StepResult::Failed;
}

const bool registered = [] {
    Harness::registerCommand("expect-position",
                             HarnessCommand{[](const ScriptLine& l) {
                                             return validatePlacement(l, "usage: expect-position PATH X Y Z within METRES");
                                         },
                                         expectPosition});
    Harness::registerCommand("expect-rotation",
                             HarnessCommand{[](const ScriptLine& l) {
                                             return validatePlacement(l, "usage: expect-rotation PATH X Y Z within DEGREES");
                                         },
                                         expectRotation});
    Harness::registerCommand(
        "expect-gone",
        HarnessCommand{[](const ScriptLine& l) { return checkLeading(l, 0, "usage: expect-gone PATH"); }, expectGone});
    Harness::registerCommand("expect-component", HarnessCommand{validateComponent, expectComponent});
    return true;
}();

}  // namespace

}  // namespace app
