// Harness commands that replay a recorded session (app/SessionRecorder.h
// writes them): the input a device wrote, to the frame.
//
//   wait-frames N               let exactly N frames pass
//   frame-time S                step each following frame by S seconds (0.0001 to 1)
//   pointer X Y                 the pointer moves to (X, Y) screen pixels, origin bottom left
//   touch ID PHASE X Y          touch ID begins, moves, ends or is cancelled at (X, Y):
//                               PHASE is began, moved, ended or cancelled
//   screen W H                  the interface's screen becomes W x H pixels (a window resized)
//   overlay-press X Y           a press at (X, Y) on what the ad and consent services show over
//                               the game, as the window's overlay takes it; fails when nothing is there

#include <cmath>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "app/CommandLine.h"
#include "app/Harness.h"
#include "app/ScriptFrameTime.h"
#include "engine/core/World.h"
#include "engine/render/ServicesOverlay.h"
#include "engine/services/AdScreen.h"
#include "engine/ui/UiSystem.h"

namespace app {

namespace {

struct ScriptFrameTimeState {
    std::optional<double> seconds;
};

std::optional<int> wholeNumber(const std::string& text, double lowest, double highest) {
    const auto v = parseNumber(text);
    if (!v || *v != std::floor(*v) || *v < lowest || *v > highest) return std::nullopt;
    return static_cast<int>(*v);
}

bool parsePhase(const std::string& text, engine::TouchPhase& phase) {
    if (text == "began") phase = engine::TouchPhase::Began;
    else if (text == "moved") phase = engine::TouchPhase::Moved;
    else if (text == "ended") phase = engine::TouchPhase::Ended;
    else if (text == "cancelled") phase = engine::TouchPhase::Cancelled;
    else return false;
    return true;
}

std::optional<glm::vec2> point(const ScriptLine& line, std::size_t first) {
    const auto x = parseNumber(line.args[first]);
    const auto y = parseNumber(line.args[first + 1]);
    if (!x || !y) return std::nullopt;
    return glm::vec2(static_cast<float>(*x), static_cast<float>(*y));
}

const bool registered = [] {
    Harness::registerCommand(
        "wait-frames",
        {[](const ScriptLine& l) {
             return l.args.size() == 1 && wholeNumber(l.args[0], 0, 1e9) ? "" : "usage: wait-frames N (a whole number)";
         },
         [](const ScriptLine& l, CommandContext& c) {
             return c.frames >= *wholeNumber(l.args[0], 0, 1e9) ? StepResult::Done : StepResult::Continue;
         }});
    Harness::registerCommand(
        "frame-time",
        {[](const ScriptLine& l) {
             const auto v = l.args.size() == 1 ? parseNumber(l.args[0]) : std::nullopt;
             return v && *v >= kMinFrameTime && *v <= kMaxFrameTime ? ""
                                                                     : "usage: frame-time SECONDS (0.0001 to 1)";
         },
         [](const ScriptLine& l, CommandContext& c) {
             auto* state = c.world.service<ScriptFrameTimeState>();
             if (!state) {
                 c.world.setService<ScriptFrameTimeState>(std::make_shared<ScriptFrameTimeState>());
                 state = c.world.service<ScriptFrameTimeState>();
             }
             state->seconds = *parseNumber(l.args[0]);
             return StepResult::Done;
         }});
    Harness::registerCommand(
        "pointer", {[](const ScriptLine& l) {
                        return l.args.size() == 2 && point(l, 0) ? "" : "usage: pointer X Y (screen pixels)";
                    },
                    [](const ScriptLine& l, CommandContext& c) {
                        c.input.setPointer(*point(l, 0));
                        return StepResult::Done;
                    }});
    Harness::registerCommand(
        "touch", {[](const ScriptLine& l) {
                      engine::TouchPhase phase;
                      if (l.args.size() != 4 || !wholeNumber(l.args[0], 0, 1e9) || !parsePhase(l.args[1], phase) ||
                          !point(l, 2))
                          return "usage: touch ID began|moved|ended|cancelled X Y";
                      return "";
                  },
                  [](const ScriptLine& l, CommandContext& c) {
                      engine::TouchPhase phase = engine::TouchPhase::Began;
                      parsePhase(l.args[1], phase);
                      const int id = *wholeNumber(l.args[0], 0, 1e9);
                      const glm::vec2 at = *point(l, 2);
                      if (phase == engine::TouchPhase::Began) c.input.beginTouch(id, at);
                      else if (phase == engine::TouchPhase::Moved) c.input.moveTouch(id, at);
                      else c.input.endTouch(id, at, phase == engine::TouchPhase::Cancelled);
                      return StepResult::Done;
                  }});
    Harness::registerCommand(
        "screen", {[](const ScriptLine& l) {
                       if (l.args.size() == 2 && wholeNumber(l.args[0], 1, 16384) && wholeNumber(l.args[1], 1, 16384))
                           return "";
                       return "usage: screen WIDTH HEIGHT (pixels, 1 to 16384)";
                   },
                   [](const ScriptLine& l, CommandContext& c) {
                       const int width = *wholeNumber(l.args[0], 1, 16384), height = *wholeNumber(l.args[1], 1, 16384);
                       if (auto* ui = engine::UiSystem::of(c.world)) ui->setScreenSize(glm::vec2(width, height));
                       // The window gives the ads the same size as the interface.
                       if (auto* ads = c.world.service<engine::services::AdScreen>()) ads->setScreenSize(width, height);
                       return StepResult::Done;
                   }});
    Harness::registerCommand(
        "overlay-press",
        {[](const ScriptLine& l) { return l.args.size() == 2 && point(l, 0) ? "" : "usage: overlay-press X Y"; },
         [](const ScriptLine& l, CommandContext& c) {
             const glm::vec2 at = *point(l, 0);
             // The window lays the overlay out on its own size, which it gives the ads too.
             glm::vec2 screen(engine::UiSystem::kDefaultScreenWidth, engine::UiSystem::kDefaultScreenHeight);
             if (const auto* ads = c.world.service<engine::services::AdScreen>())
                 screen = glm::vec2(ads->screenWidth(), ads->screenHeight());
             engine::render::ServicesOverlay overlay(c.world);
             if (overlay.press(at, screen)) return StepResult::Done;
             c.failure = "expected an ad or a consent form on the screen at (" + l.args[0] + ", " + l.args[1] +
                         ") to take the press, found nothing there";
             return StepResult::Failed;
         },
         true});
    return true;
}();

}  // namespace

std::optional<double> scriptFrameTime(engine::World& world) {
    const auto* state = world.service<ScriptFrameTimeState>();
    return state ? state->seconds : std::nullopt;
}

}  // namespace app
