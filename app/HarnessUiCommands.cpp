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
//
// And checks on what the interface shows, read from its components:
//
//   expect-text PATH TEXT             the text label on PATH reads exactly TEXT
//   expect-text PATH contains TEXT    ... holds TEXT somewhere
//   expect-fill PATH OP VALUE         the fill amount of the image on PATH
//   expect-alpha PATH OP VALUE        the alpha of the canvas group on PATH, else of its image or label
//   expect-interactable PATH true|false
//                                     the element on PATH takes input: its own flag, enabled, and
//                                     every canvas group above it (a bare canvas group: the groups alone)
//
// PATH may be quoted; in expect-text it must be, when it holds spaces.

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "app/Harness.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiLayout.h"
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

// The path is everything before the last `trailing` arguments, or one quoted word.
std::string pathOf(const ScriptLine& line, std::size_t trailing) { return leadingPart(line, trailing).value_or(""); }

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
    return checkLeading(line, trailing, (std::string("usage: ") + usage).c_str());
}

// tap PATH: finger down this frame, up the next, done once the release has been routed.
StepResult tap(const ScriptLine& line, CommandContext& c) {
    auto& state = fingers(c.world);
    if (c.frames == 0) {
        const auto point = reachable(c, "tap", pathOf(line, 0));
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
    const std::string path = pathOf(line, 0);
    if (c.frames == 0) {
        if (state.pressed.count(path)) {
            c.failure = "expected \"" + path + "\" to take a press, found a finger already pressing it";
            return StepResult::Failed;
        }
        const auto point = reachable(c, "press", path);
        if (!point) return StepResult::Failed;
        const HarnessFingers::Finger finger{state.nextId++, *point};
        state.pressed[path] = finger;
        c.input.beginTouch(finger.id, finger.position);
        return StepResult::Continue;
    }
    return StepResult::Done;
}

StepResult release(const ScriptLine& line, CommandContext& c) {
    auto& state = fingers(c.world);
    const std::string path = pathOf(line, 0);
    if (c.frames == 0) {
        auto it = state.pressed.find(path);
        if (it == state.pressed.end()) {
            c.failure = "expected a finger pressing \"" + path + "\" (from press), found none";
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
    const double seconds = *parseNumber(line.args.back());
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
    const glm::vec2 offset(static_cast<float>(*parseNumber(line.args[line.args.size() - 2])),
                           static_cast<float>(*parseNumber(line.args.back())));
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

// --- What the interface shows ---------------------------------------------

// Values are compared to a ten-thousandth: fills and fades step in floats.
constexpr double kValueTolerance = 1e-4;

std::string value(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4g", v);
    return buffer;
}

// expect-text PATH [contains] TEXT: the path is the first word, the text the rest.
struct TextCheck {
    std::string path;
    bool contains = false;
    std::string text;
};

std::string parseTextCheck(const ScriptLine& line, TextCheck& out) {
    const char* usage = "usage: expect-text PATH TEXT, or expect-text PATH contains TEXT (quote a PATH with spaces)";
    if (line.words.empty()) return usage;
    if (line.words[0].unterminated) return checkLeading(line, line.words.size() - 1, usage);
    out.path = line.args[0];
    out.contains = line.words.size() >= 3 && line.args[1] == "contains" && !line.words[1].quoted;
    const auto text = textFrom(line, out.contains ? 2 : 1);
    if (!text) return usage;
    out.text = *text;
    return "";
}

// The object on PATH, or a failure saying there is none.
engine::Object* objectAt(CommandContext& c, const std::string& path, const std::string& expected) {
    engine::Object* o = c.world.findByPath(path);
    if (!o) c.failure = "expected " + expected + ", found no object at \"" + path + "\"";
    return o;
}

StepResult expectText(const ScriptLine& line, CommandContext& c) {
    TextCheck check;
    parseTextCheck(line, check);
    const std::string expected = "the label on \"" + check.path + "\" to " + (check.contains ? "hold" : "read") +
                                 " \"" + check.text + "\"";
    engine::Object* o = objectAt(c, check.path, expected);
    if (!o) {
        // "expect-text Canvas/Coin Panel/Coins 200" reads the path as "Canvas/Coin".
        if (!line.words[0].quoted) c.failure += " (a path with spaces is quoted here)";
        return StepResult::Failed;
    }
    const engine::Text* label = o->getComponent<engine::Text>();
    if (!label) {
        c.failure = "expected " + expected + ", found no text label on it";
        return StepResult::Failed;
    }
    const bool ok = check.contains ? label->text().find(check.text) != std::string::npos : label->text() == check.text;
    if (ok) return StepResult::Done;
    c.failure = "expected " + expected + ", found \"" + label->text() + "\"";
    return StepResult::Failed;
}

std::string validateValueCheck(const ScriptLine& line, const char* usage) {
    if (line.args.size() < 3) return usage;
    if (std::string problem = checkLeading(line, 2, usage); !problem.empty()) return problem;
    if (!isComparison(line.args[line.args.size() - 2])) return "the operator must be one of == != < <= > >=";
    if (!parseNumber(line.args.back())) return usage;
    return "";
}

StepResult compareValue(const ScriptLine& line, CommandContext& c, const std::string& what, double found) {
    const std::string& op = line.args[line.args.size() - 2];
    if (compare(found, op, *parseNumber(line.args.back()), kValueTolerance)) return StepResult::Done;
    c.failure = "expected " + what + " of \"" + *leadingPart(line, 2) + "\" " + op + " " + line.args.back() +
                ", found " + value(found);
    return StepResult::Failed;
}

StepResult expectFill(const ScriptLine& line, CommandContext& c) {
    const std::string path = *leadingPart(line, 2);
    engine::Object* o = objectAt(c, path, "an image with a fill amount");
    if (!o) return StepResult::Failed;
    const engine::Image* image = o->getComponent<engine::Image>();
    if (!image) {
        c.failure = "expected an image with a fill amount on \"" + path + "\", found no image on it";
        return StepResult::Failed;
    }
    return compareValue(line, c, "the fill amount", image->fillAmount());
}

StepResult expectAlpha(const ScriptLine& line, CommandContext& c) {
    const std::string path = *leadingPart(line, 2);
    engine::Object* o = objectAt(c, path, "a canvas group or a graphic with an alpha");
    if (!o) return StepResult::Failed;
    // A fading panel fades through its canvas group; only without one does its own colour count.
    if (const auto* group = o->getComponent<engine::CanvasGroup>())
        return compareValue(line, c, "the canvas group's alpha", group->alpha());
    if (const auto* graphic = o->getComponent<engine::Graphic>())
        return compareValue(line, c, "the alpha", graphic->alpha());
    c.failure = "expected a canvas group or a graphic with an alpha on \"" + path + "\", found neither on it";
    return StepResult::Failed;
}

StepResult expectInteractable(const ScriptLine& line, CommandContext& c) {
    const std::string path = *leadingPart(line, 1);
    const bool want = line.args.back() == "true";
    const std::string expected = "\"" + path + "\" to be " + (want ? "interactable" : "not interactable");
    engine::Object* o = objectAt(c, path, expected);
    if (!o) return StepResult::Failed;
    const engine::Selectable* selectable = o->getComponent<engine::Selectable>();
    const engine::CanvasGroup* group = o->getComponent<engine::CanvasGroup>();
    if (!selectable && !group) {
        c.failure = "expected " + expected + ", found neither a button, slider or other element nor a canvas group on it";
        return StepResult::Failed;
    }
    const engine::Object* blocker = nullptr;
    const bool groups = engine::ui::groupsInteractable(*o, &blocker);
    const bool found = selectable ? selectable->isInteractable() : groups;
    if (found == want) return StepResult::Done;
    std::string why;
    if (found) why = "interactable";
    else if (selectable && !selectable->interactable()) why = "not interactable (its own Interactable is off)";
    else if (selectable && !selectable->isActiveAndEnabled()) why = "not interactable (it is disabled or inactive)";
    else if (blocker) why = "not interactable (the canvas group on \"" + blocker->path() + "\" refuses input)";
    else why = "not interactable";
    c.failure = "expected " + expected + ", found it " + why;
    return StepResult::Failed;
}

const bool registered = [] {
    Harness::registerCommand(
        "tap", HarnessCommand{[](const ScriptLine& l) { return needPath(l, 0, "tap PATH"); }, tap});
    Harness::registerCommand(
        "press", HarnessCommand{[](const ScriptLine& l) { return needPath(l, 0, "press PATH"); }, press});
    Harness::registerCommand(
        "release", HarnessCommand{[](const ScriptLine& l) { return needPath(l, 0, "release PATH"); }, release});
    Harness::registerCommand("hold", HarnessCommand{[](const ScriptLine& l) {
                                                     const auto s = l.args.size() < 2 ? std::nullopt : parseNumber(l.args.back());
                                                     if (!s || *s < 0)
                                                         return std::string("usage: hold PATH SECONDS");
                                                     return needPath(l, 1, "hold PATH SECONDS");
                                                 },
                                                 hold});
    Harness::registerCommand("drag", HarnessCommand{[](const ScriptLine& l) {
                                                     if (l.args.size() < 3 || !parseNumber(l.args[l.args.size() - 2]) ||
                                                         !parseNumber(l.args.back()))
                                                         return std::string("usage: drag PATH X Y (screen pixels)");
                                                     return needPath(l, 2, "drag PATH X Y (screen pixels)");
                                                 },
                                                 drag});
    Harness::registerCommand("expect-text", HarnessCommand{[](const ScriptLine& l) {
                                                            TextCheck check;
                                                            return parseTextCheck(l, check);
                                                        },
                                                        expectText});
    Harness::registerCommand("expect-fill", HarnessCommand{[](const ScriptLine& l) {
                                                            return validateValueCheck(l, "usage: expect-fill PATH OP VALUE");
                                                        },
                                                        expectFill});
    Harness::registerCommand("expect-alpha", HarnessCommand{[](const ScriptLine& l) {
                                                             return validateValueCheck(l, "usage: expect-alpha PATH OP VALUE");
                                                         },
                                                         expectAlpha});
    Harness::registerCommand("expect-interactable",
                             HarnessCommand{[](const ScriptLine& l) {
                                             const char* usage = "usage: expect-interactable PATH true|false";
                                             if (l.args.size() < 2 || (l.args.back() != "true" && l.args.back() != "false"))
                                                 return std::string(usage);
                                             return checkLeading(l, 1, usage);
                                         },
                                         expectInteractable});
    return true;
}();

}  // namespace

}  // namespace app
