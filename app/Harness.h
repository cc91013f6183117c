#pragma once
// The headless harness: a script of timed input and checks, run one frame
// at a time. It drives the game only through the input layer and pointer
// routing, never by calling components.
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
//   expect-text "Canvas/Coin Panel/Coins" 200
//   wait-until expect-active Canvas/SuccessPopup true timeout 10
//
// Words are split on spaces and tabs; a word that starts with a double quote
// runs to the closing quote that ends a word, so a path with spaces can stand
// anywhere on a line. Other modules add commands with Harness::registerCommand
// and read their words with the shared readers below, so quoting and numbers
// mean the same in every command.

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace engine {
class World;
}

namespace app {

// One word of a line's arguments, and where it stands in `rest`.
struct ScriptWord {
    std::string text;        // without its quotes
    std::size_t begin = 0;   // the first character, its opening quote if it has one
    std::size_t end = 0;     // one past the last character, its closing quote if it has one
    bool quoted = false;
    bool unterminated = false;  // starts with a quote that no closing quote ends
};

struct ScriptLine {
    int number = 0;
    std::string command;
    std::vector<std::string> args;  // the words' texts
    std::vector<ScriptWord> words;  // the same words, with their places in `rest`
    std::string rest;               // everything after the command, trimmed
};

// Splits one line (without its comment marker or line break) into a command and its words.
ScriptLine parseScriptLine(std::string_view text, int number);

// The subject of a line whose last `trailing` words are arguments: one quoted
// word, or, unquoted, everything before those words as written (inner spaces
// kept). Empty when there is no subject, or its opening quote is never closed.
std::optional<std::string> leadingPart(const ScriptLine& line, std::size_t trailing);

// "" when leadingPart finds a subject; otherwise what is wrong, ending in the
// usage line (e.g. "usage: hold PATH SECONDS") when nothing more precise fits.
std::string checkLeading(const ScriptLine& line, std::size_t trailing, const char* usage);

// Everything from word `first` to the end of the line as written; a rest that
// is one quoted word gives that word's text. Empty when the line has no such word.
std::optional<std::string> textFrom(const ScriptLine& line, std::size_t first);

// Optional "NAME NUMBER" pairs that end a line, each at most once and in any
// order, with numbers above 0: `walk-to PATH within 2 timeout 30`. Sets the
// value of each option found and `trailing` to the words they took; returns ""
// or what is wrong ("walk-to: the distance after "within" must be a positive number").
struct TrailingOption {
    std::string_view name;  // "within"
    std::string_view what;  // "the distance", for the message
    double* value;
};
std::string readTrailingOptions(const ScriptLine& line, std::initializer_list<TrailingOption> options,
                                std::size_t& trailing);

// A whole word read as a finite number ("2", "-0.5", "1e-3"); nothing else.
std::optional<double> parseNumber(std::string_view text);

// The comparison operators of the checks: == != < <= > >=.
bool isComparison(std::string_view op);
// `found OP want`; equality allows `tolerance` either way.
bool compare(double found, std::string_view op, double want, double tolerance);

// Text for a message: control bytes (a NUL, a tab, an escape) written as \xNN so nothing cuts it short.
std::string printable(std::string_view text);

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
    // Acts on the game other than through its input (the time scale, an ad closed, the network):
    // a session recorder writes the line itself, on the frame it took effect.
    bool actsOnGame = false;
};

class Script {
public:
    // Reads a script; on failure `error` names the file and the line.
    static std::optional<Script> load(const std::filesystem::path& path, std::string& error);
    static std::optional<Script> parse(const std::string& text, const std::string& fileName, std::string& error);
    const std::vector<ScriptLine>& lines() const { return m_lines; }
    const std::string& fileName() const { return m_fileName; }
    // The whole text as read, for the header lines (app/ScriptHeader.h).
    const std::string& text() const { return m_text; }

private:
    std::vector<ScriptLine> m_lines;
    std::string m_fileName;
    std::string m_text;
};

class Harness {
public:
    // With an observer (a session recorder), the script's input is told to it as it enters the engine.
    Harness(engine::World& world, const engine::CaptureLogSink& log, Script script,
            engine::InputObserver* observer = nullptr);

    // Runs commands up to the next one that needs frames to pass; call before each frame.
    void advance();
    bool finished() const { return m_next >= m_script.lines().size() && !m_running; }
    int failures() const { return m_failures; }
    // Told of each line of a command that acts on the game other than through input, once it has.
    std::function<void(const std::string& line)> onActed;
    // Every failure so far, as printed: "file:line: expected ..., found ...".
    const std::vector<std::string>& failureMessages() const { return m_failureMessages; }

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
    std::vector<std::string> m_failureMessages;
};

}  // namespace app
