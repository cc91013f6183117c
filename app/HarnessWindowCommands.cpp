// Harness commands that need the window:
//
//   screenshot FILE    saves a PNG of the window as drawn this frame, and goes on (quote a FILE with spaces)
//
// A headless run has no picture to save, so the command fails there, saying so.

#include <string>

#include "app/Harness.h"
#include "app/WindowScreenshots.h"
#include "engine/core/World.h"

namespace app {

namespace {

// Frames to wait for the window to take the picture before giving up.
constexpr int kScreenshotFrames = 5;

std::string validateScreenshot(const ScriptLine& line) {
    if (line.words.empty()) return "screenshot needs a file to save the picture to";
    return checkLeading(line, 0, "usage: screenshot FILE");
}

StepResult screenshot(const ScriptLine& line, CommandContext& c) {
    const std::string file = *leadingPart(line, 0);
    auto* shots = c.world.service<WindowScreenshots>();
    if (!shots) {
        c.failure = "expected a window to take a screenshot of, found a headless run (run the script without --headless)";
        return StepResult::Failed;
    }
    // The first frame asks; the window takes the picture after drawing it, and later frames look.
    if (c.frames == 0) {
        shots->request(file);
        return StepResult::Continue;
    }
    if (auto result = shots->result(file)) {
        if (!result->error.empty()) {
            c.failure = "expected to save a screenshot to " + file + ", found: " + result->error;
            return StepResult::Failed;
        }
        return StepResult::Done;
    }
    if (c.frames >= kScreenshotFrames) {
        c.failure = "expected the window to save " + file + " within " + std::to_string(kScreenshotFrames) +
                    " frames, found it still waiting";
        return StepResult::Failed;
    }
    return StepResult::Continue;
}

const bool registered = (Harness::registerCommand("screenshot", HarnessCommand{validateScreenshot, screenshot}), true);

}  // namespace

}  // namespace app
