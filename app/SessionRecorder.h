#pragma once
// `--record FILE`: the player's input written as a harness script while she
// plays, so that `velmorra --headless --script FILE` replays the session frame
// for frame. It listens where the devices' and the harness's input enters the
// engine (engine::ObservedInputSource), so a recording holds the same commands
// whether a finger, a mouse, a controller or a script made the input:
//
//   # args: --scene splash --frame-time 0.016666666666666666 --set MusicOnPref=1
//   # recorded-with: velmorra 0.9.0
//   wait-frames 30
//   touch 9000 began 640 360
//   wait-frames 1
//   touch 9000 ended 640 360
//   key Return down
//   wait-frames 212
//   # The session ended here: a replay must end the same.
//   expect-scene MainMenu
//   expect-setting MusicOnPref == 1
//
// The first lines give the start (the scene or level, the frame time, and the
// settings store as the session found it, as --set values), then each frame
// that took input gives its wait since the last one and the input in the
// order it came. A frame stepped by another time than the one before it (a
// window's wall clock) says so with frame-time; a resized window with screen;
// a press the window's services overlay took (an ad's close button, the
// consent dialog) with overlay-press, since it never becomes input. A
// script's lines that act on the game without input (time-scale, ad-close,
// consent-answer, ...) are written as they are, on the frame they took effect.
// Each change of scene is checked with expect-scene on the frame it is first
// seen, and the end with expect-scene and an expect-setting per stored value,
// so a replay that drifts from the session fails, saying what differs.
//
// The same lines also go to DATA_DIR/last-session.vms, the session a bug
// report carries. A file that cannot be written (a read-only folder, a full
// disk) is reported once, as a warning, and the game goes on without it.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/Input.h"

namespace engine {
class SettingsStore;
class World;
}  // namespace engine

namespace app {

struct Options;

// The name of the session copy in the data directory.
inline constexpr const char* kLastSessionFile = "last-session.vms";

class SessionRecorder final : public engine::InputObserver {
public:
    SessionRecorder(const Options& options, const std::filesystem::path& dataDir);
    ~SessionRecorder() override;
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // Writes the header; call once the settings store is open, before the command line's --set values.
    void start(const engine::SettingsStore& store);
    // Around each frame: the time it steps by, then (after the step) what its input step took in.
    void beforeFrame(engine::World& world, double frameSeconds);
    void afterFrame();
    // The wait to the last frame, so the replay runs as long, then (given the world) checks of the
    // end: the scene and every stored value, so a replay that went another way fails saying where.
    // Then the files are closed.
    void finish(engine::World* world = nullptr);

    void onAxis(std::string_view name, float value) override;
    void onButton(std::string_view name, bool held) override;
    void onKey(std::string_view name, bool held) override;
    void onPointer(glm::vec2 position) override;
    void onTouch(engine::TouchPhase phase, int id, glm::vec2 position) override;

    // A script's line that acted on the game other than through input (time-scale, ad-close, ...),
    // written as it is so the replay does the same on the same frame.
    void onScriptCommand(const std::string& line);

    // The window's press filter, with each press it takes recorded as overlay-press.
    std::function<bool(glm::vec2)> watchPresses(std::function<bool(glm::vec2)> filter);

    // The files still being written (tests).
    std::size_t workingFiles() const;

private:
    struct Sink {
        std::filesystem::path path;
        std::FILE* file = nullptr;
    };
    void open(const std::filesystem::path& path, bool inDataDir);
    void fail(Sink& sink, int error, bool inDataDir = false);
    void write();

    const Options& m_options;
    std::vector<Sink> m_sinks;
    std::string m_pending;      // written out at the end of each frame that took input
    std::string m_frameLines;   // the current frame's input
    std::uint64_t m_frames = 0;      // frames stepped so far
    std::uint64_t m_waitedTo = 0;    // frames the script lets pass before its last input
    double m_frameTime = 0;          // the frame time the script steps by now
    glm::vec2 m_screen{0.0f};
    std::string m_scene;  // the scene the last frame ended in
    bool m_finished = false;
};

}  // namespace app
