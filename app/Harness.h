#pragma once
// The headless harness: a script of timed input and checks, run one frame
// at a time. It drives the game only through the input layer (and, once the
// interface exists, pointer routing), never by calling components.
//
//   # comments start with #
//   wait 1.5
//   axis Vertical 1
//   button Sprint down
//   key T down
//   expect-setting Level == 3
//   expect-log Consent Done
//   expect-active Canvas/InfoBox true
//   expect-scene MainScene
//
// Other modules add commands with Harness::registerCommand.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace engine {
class World;
}

namespace app {

struct ScriptLine {
    int number = 0;
    std::string command;
    std::vector<std::string> args;  // split on spaces
    std::string rest;               // everything after the command, trimmed
};

// What a command does when its turn comes, once per frame until it says it is done.
enum class StepResult { Done, Continue, Failed };

struct CommandContext {
    engine::World& world;
    engine::ScriptedInput& input;
    const engine::CaptureLogSink& log;
    std::string failure;  // set with StepResult::Failed: what was expected and what was found
    double startedAt = 0;  // unscaled time when the command began
    int frames = 0;        // frames this command has been running
};

struct HarnessCommand {
    // Checks the arguments when the script is read; returns an error message or "".
    std::function<std::string(const ScriptLine&)> validate;
    std::function<StepResult(const ScriptLine&, CommandContext&)> step;
};

class Script {
public:
    // Reads a script; on failure `error` names the file and the line.
    static std::optional<Script> load(const std::filesystem::path& path, std::string& error);
    static std::optional<Script> parse(const std::string& text, const std::string& fileName, std::string& error);
    const std::vector<ScriptLine>& lines() const { return m_lines; }
    const std::string& fileName() const { return m_fileName; }

private:
    std::vector<ScriptLine> m_lines;
    std::string m_fileName;
};

class Harness {
public:
    Harness(engine::World& world, const engine::CaptureLogSink& log, Script script);

    // Runs commands up to the next one that needs frames to pass; call before each frame.
    void advance();
    bool finished() const { return m_next >= m_script.lines().size() && !m_running; }
    int failures() const { return m_failures; }

    static void registerCommand(const std::string& name, HarnessCommand definition);
    static const HarnessCommand* command(const std::string& name);

private:
    engine::World& m_world;
    const engine::CaptureLogSink& m_log;
    Script m_script;
    std::shared_ptr<engine::ScriptedInput> m_input;
    std::size_t m_next = 0;
    bool m_running = false;
    std::optional<CommandContext> m_context;
    int m_failures = 0;
};

}  // namespace app
