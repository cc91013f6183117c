// Harness commands that work the interface the way a finger would: scripted
// touches at the centre of an element's screen rectangle, routed like any
// other touch. Before a finger goes down the element must be active, on
// screen, not covered by another pointer target and interactable; otherwise
// the command fails and says which of these it found.
//
//   tap PATH          press and release (two frames)
//   press PATH        press and keep the finger down
//   release PATH      lift the finger that `press` put on PATH
//   hold PATH S       press, keep it down S seconds, release
//   drag PATH X Y     press, move X, Y screen pixels (right and up) over ten frames, release

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "app/Harness.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

namespace app {

namespace {

constexpr int kDragMoves = 10;
constexpr int kDragSettleFrames = 2;  // the finger rests at the end before lifting, so what it carried can land

// Touches the harness holds in one world: fingers left down by `press`, and the running command's finger.
struct HarnessFingers {
    struct Finger {
        int id = 0;
        glm::vec2 position{0.0f};
    };
    std::map<std::string, Finger> pressed;
    Finger current;
    glm::vec2 dragFrom{0.0f};
    int nextId = 9000;  // far from the ids a window hands out
};

HarnessFingers& fingers(engine::World& world) {
    if (auto* state = world.service<HarnessFingers>()) return *state;
    world.setService<HarnessFingers>(std::make_shared<HarnessFingers>());
    return *world.service<HarnessFingers>();
}

bool parseNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out);
}

// The path is everything before the last `trailing` arguments.
std::string pathOf(const ScriptLine& line, std::size_t trailing) {
    std::string rest = line.rest;
    for (std::size_t i = 0; i < trailing; ++i) {
        const auto space = rest.find_last_of(' ');
        rest = space == std::string::npos ? "" : rest.substr(0, space);
    }
    while (!rest.empty() && rest.back() == ' ') rest.pop_back();
    return rest;
}

// Finds the element and checks that a finger at its centre would reach it.
std::optional<glm::vec2> reachable(CommandContext& c, const std::string& verb, const std::string& path) {
    engine::Object* element = c.world.findByPath(path);
    if (!element) {
        c.failure = "expected \"" + path + "\" to take a " + verb + ", found no object at that path";
        return std::nullopt;
    }
    engine::UiSystem* ui = engine::UiSystem::of(c.world);
    if (!ui) {
        c.failure = "expected \"" + path + "\" to take a " + verb + ", found no interface system in this world";
        return std::nullopt;
    }
    const auto report = ui->checkReach(*element);
    if (report.reach != engine::UiSystem::Reach::Reachable) {
        c.failure = "expected \"" + path + "\" to take a " + verb + ", found it " + report.reason;
        return std::nullopt;
    }
    return report.point;
}

std::string needPath(const ScriptLine& line, std::size_t trailing, const char* usage) {
    return pathOf(line, trailing).empty() ? std::string("usage: ") + usage : std::string();
}

// tap PATH: finger down this frame, up the next, done once the release has been routed.
StepResult tap(const ScriptLine& line, CommandContext& c) {
    auto& state = fingers(c.world);
    if (c.frames == 0) {
        const auto point = reachable(c, "tap", line.rest);
        if (!point) return StepResult::Failed;
        state.current = {state.nextId++, *point};
        c.input.beginTouch(state.current.id, state.current.position);
        return StepResult::Continue;
    }
    if (c.frames == 1) {
        c.input.endTouch(state.current.id, state.current.position);
        return StepResult::Continue;
    }
    return StepResult::Done;
}

StepResult press(const ScriptLine& line, CommandContext& c) {
    auto& state = fingers(c.world);
    if (c.frames == 0) {
        if (state.pressed.count(line.rest)) {
            c.failure = "expected \"" + line.rest + "\" to take a press, found a finger already pressing it";
            return StepResult::Failed;
        }
        const auto point = reachable(c, "press", line.rest);
        if (!point) return StepResult::Failed;
        const HarnessFingers::Finger finger{state.nextId++, *point};
        state.pressed[line.rest] = finger;
        c.input.beginTouch(finger.id, finger.position);
        return StepResult::Continue;
    }
    return StepResult::Done;
}

StepResult release(const ScriptLine& line, CommandContext& c) {
    auto& state = fingers(c.world);
    if (c.frames == 0) {
        auto it = state.pressed.find(line.rest);
        if (it == state.pressed.end()) {
            c.failure = "expected a finger pressing \"" + line.rest + "\" (from press), found none";
            return StepResult::Failed;
        }
        // The finger lifts where it is; the element may have moved or gone meanwhile.
        c.input.endTouch(it->second.id, it->second.position);
        state.pressed.erase(it);
        return StepResult::Continue;
    }
    return StepResult::Done;
}

StepResult hold(const ScriptLine& line, CommandContext& c) {
    auto& state = fingers(c.world);
    const std::string path = pathOf(line, 1);
    const double seconds = std::strtod(line.args.back().c_str(), nullptr);
    if (c.frames == 0) {
        const auto point = reachable(c, "hold", path);
        if (!point) return StepResult::Failed;
        state.current = {state.nextId++, *point};
        c.input.beginTouch(state.current.id, state.current.position);
        return StepResult::Continue;
    }
    if (state.current.id == 0) return StepResult::Done;  // released last frame
    // Frame time, not game time: a paused game can still be held.
    if (c.world.time().unscaledTime() - c.startedAt + 1e-9 < seconds) return StepResult::Continue;
    c.input.endTouch(state.current.id, state.current.position);
    state.current.id = 0;
    return StepResult::Continue;
}

StepResult drag(const ScriptLine& line, CommandContext& c) {
    auto& state = fingers(c.world);
    const std::string path = pathOf(line, 2);
    const glm::vec2 offset(std::strtof(line.args[line.args.size() - 2].c_str(), nullptr),
                           std::strtof(line.args.back().c_str(), nullptr));
    if (c.frames == 0) {
        const auto point = reachable(c, "drag", path);
        if (!point) return StepResult::Failed;
        state.current = {state.nextId++, *point};
        state.dragFrom = *point;
        c.input.beginTouch(state.current.id, state.current.position);
        return StepResult::Continue;
    }
    if (c.frames <= kDragMoves) {
        const float t = static_cast<float>(c.frames) / kDragMoves;
        c.input.moveTouch(state.current.id, state.dragFrom + offset * t);
        return StepResult::Continue;
    }
    if (c.frames < kDragMoves + 1 + kDragSettleFrames) return StepResult::Continue;
    if (c.frames == kDragMoves + 1 + kDragSettleFrames) {
        c.input.endTouch(state.current.id, state.dragFrom + offset);
        return StepResult::Continue;
    }
    return StepResult::Done;
}

const bool registered = [] {
    Harness::registerCommand(
        "tap", HarnessCommand{[](const ScriptLine& l) { return needPath(l, 0, "tap PATH"); }, tap});
    Harness::registerCommand(
        "press", HarnessCommand{[](const ScriptLine& l) { return needPath(l, 0, "press PATH"); }, press});
    Harness::registerCommand(
        "release", HarnessCommand{[](const ScriptLine& l) { return needPath(l, 0, "release PATH"); }, release});
    Harness::registerCommand("hold", HarnessCommand{[](const ScriptLine& l) {
                                                     double s = 0;
                                                     if (l.args.size() < 2 || !parseNumber(l.args.back(), s) || s < 0)
                                                         return std::string("usage: hold PATH SECONDS");
                                                     return needPath(l, 1, "hold PATH SECONDS");
                                                 },
                                                 hold});
    Harness::registerCommand("drag", HarnessCommand{[](const ScriptLine& l) {
                                                     double x = 0, y = 0;
                                                     if (l.args.size() < 3 || !parseNumber(l.args[l.args.size() - 2], x) ||
                                                         !parseNumber(l.args.back(), y))
                                                         return std::string("usage: drag PATH X Y (screen pixels)");
                                                     return needPath(l, 2, "drag PATH X Y (screen pixels)");
                                                 },
                                                 drag});
    return true;
}();

}  // namespace

}  // namespace app
