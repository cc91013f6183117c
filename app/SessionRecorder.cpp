#include "app/SessionRecorder.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/Harness.h"
#include "app/Version.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/UiSystem.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// Enough digits that the number reads back as the same float or double.
std::string exactFloat(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", double(v));
    return buffer;
}
std::string exactDouble(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

// A stored float as --set and expect-setting read it back: as a float, even when it is whole.
std::string storedFloat(float v) {
    std::string text = exactFloat(v);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

bool plainWord(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c == ' ' || c == '\t' || c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

// A word as the script reader reads it back: quoted when it holds a space.
std::optional<std::string> scriptWord(std::string_view text) {
    if (plainWord(text)) return std::string(text);
    for (const char c : text)
        if (c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
    if (text.empty()) return std::nullopt;
    return "\"" + std::string(text) + "\"";
}

std::string point(glm::vec2 p) { return exactFloat(p.x) + " " + exactFloat(p.y); }

const char* phaseName(engine::TouchPhase phase) {
    switch (phase) {
        case engine::TouchPhase::Began: return "began";
        case engine::TouchPhase::Moved: return "moved";
        case engine::TouchPhase::Ended: return "ended";
        case engine::TouchPhase::Cancelled: return "cancelled";
        case engine::TouchPhase::Stationary: break;
    }
    return "moved";
}

}  // namespace

SessionRecorder::SessionRecorder(const Options& options, const fs::path& dataDir)
    : m_options(options),
      m_frameTime(options.frameTime),
      m_screen(engine::UiSystem::kDefaultScreenWidth, engine::UiSystem::kDefaultScreenHeight) {
    const fs::path copy = dataDir / kLastSessionFile;
    std::error_code a, b;
    const bool same = options.record && fs::weakly_canonical(*options.record, a) == fs::weakly_canonical(copy, b) &&
                      !a && !b;
    if (options.record) open(*options.record, false);
    if (!same) open(copy, true);
}

SessionRecorder::~SessionRecorder() {
    for (Sink& sink : m_sinks)
        if (sink.file) std::fclose(sink.file);
}

void SessionRecorder::open(const fs::path& path, bool inDataDir) {
    Sink sink;
    sink.path = path;
    // The data directory's copy never follows a link out of the folder; the player's own
    // file goes wherever she pointed it.
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (inDataDir ? O_NOFOLLOW : 0);
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd >= 0) sink.file = ::fdopen(fd, "wb");
    if (!sink.file) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        m_sinks.push_back(sink);
        fail(m_sinks.back(), error, inDataDir);
        return;
    }
    m_sinks.push_back(sink);
}

void SessionRecorder::fail(Sink& sink, int error, bool inDataDir) {
    // O_NOFOLLOW refuses a link with ELOOP, whose own text ("too many levels") would mislead.
    const std::string why = inDataDir && error == ELOOP ? "it is a symbolic link, which is never followed"
                                                         : std::strerror(error);
    engine::Log::warning("recording: " + printable(sink.path.string()) + " cannot be written (" + why +
                         "); the game goes on without recording to it");
    if (sink.file) std::fclose(sink.file);
    sink.file = nullptr;
}

std::size_t SessionRecorder::workingFiles() const {
    std::size_t n = 0;
    for (const Sink& sink : m_sinks) n += sink.file != nullptr;
    return n;
}

void SessionRecorder::start(const engine::SettingsStore& store) {
    std::string args;
    std::string notes;
    const auto add = [&args](const std::string& word) { args += (args.empty() ? "" : " ") + word; };
    if (m_options.sceneGiven || !m_options.mode) add("--scene " + m_options.scene);
    if (m_options.mode) add("--mode " + std::to_string(*m_options.mode) + " --level " + std::to_string(*m_options.level));
    add("--frame-time " + exactDouble(m_options.frameTime));
    if (m_options.offline) add("--offline");
    // The store as the session found it, then the command line's values on top, in the order
    // the run applies them: a fresh data directory starts the replay from the same place.
    const auto setting = [&](const std::string& key, const std::string& value) {
        const auto word = scriptWord(key + "=" + value);
        if (key.find('=') == std::string::npos && word) add("--set " + *word);
        else notes += "# the stored key " + printable(key) + " cannot be given as --set; the replay starts without it\n";
    };
    const nlohmann::json stored = store.toJson();
    for (const auto& [key, value] : stored["ints"].items()) setting(key, std::to_string(value.get<int>()));
    for (const auto& [key, value] : stored["floats"].items()) setting(key, storedFloat(value.get<float>()));
    for (const auto& s : m_options.settings) {
        if (std::holds_alternative<int>(s.value)) setting(s.key, std::to_string(std::get<int>(s.value)));
        else setting(s.key, storedFloat(std::get<float>(s.value)));
    }
    for (const auto& root : m_options.assetRoots)
        notes += "# recorded with --asset-root " + printable(root.string()) + ": give it again to replay\n";
    if (m_options.servicesConfig)
        notes += "# recorded with --services-config " + printable(m_options.servicesConfig->string()) +
                 ": give it again to replay\n";
    m_pending = "# args: " + args + "\n# recorded-with: velmorra " + std::string(kVersion) + "\n" +
                "# A session recorded with --record; replay it with: velmorra --headless --script FILE --data-dir "
                "EMPTY_FOLDER\n" +
                notes;
    write();
}

void SessionRecorder::beforeFrame(engine::World& world, double frameSeconds) {
    // A scene change the session went through: the replay must go the same way.
    if (world.sceneName() != m_scene) {
        if (!m_scene.empty() && plainWord(world.sceneName())) m_frameLines += "expect-scene " + world.sceneName() + "\n";
        m_scene = world.sceneName();
    }
    if (frameSeconds != m_frameTime) {
        m_frameTime = frameSeconds;
        m_frameLines += "frame-time " + exactDouble(frameSeconds) + "\n";
    }
    if (const auto* ui = engine::UiSystem::of(world); ui && ui->screenSize() != m_screen) {
        m_screen = ui->screenSize();
        m_frameLines += "screen " + std::to_string(int(m_screen.x)) + " " + std::to_string(int(m_screen.y)) + "\n";
    }
}

void SessionRecorder::afterFrame() {
    if (!m_frameLines.empty()) {
        if (m_frames > m_waitedTo) m_pending += "wait-frames " + std::to_string(m_frames - m_waitedTo) + "\n";
        m_waitedTo = m_frames;
        m_pending += m_frameLines;
        m_frameLines.clear();
    }
    ++m_frames;
    // Each frame's input is on the disk before the next frame runs: a session that ends in a
    // crash keeps everything up to the frame it crashed in, which is what a bug report needs.
    write();
}

void SessionRecorder::finish(engine::World* world) {
    if (m_finished) return;
    m_finished = true;
    if (m_frames > m_waitedTo) m_pending += "wait-frames " + std::to_string(m_frames - m_waitedTo) + "\n";
    m_waitedTo = m_frames;
    if (world) {
        m_pending += "# The session ended here: a replay must end the same.\n";
        if (plainWord(world->sceneName())) m_pending += "expect-scene " + world->sceneName() + "\n";
        // expect-setting reads its key as one word; a key with a space is left to the store's comparison.
        const nlohmann::json stored = world->settings().toJson();
        for (const auto& [key, value] : stored["ints"].items())
            if (plainWord(key)) m_pending += "expect-setting " + key + " == " + std::to_string(value.get<int>()) + "\n";
        for (const auto& [key, value] : stored["floats"].items())
            if (plainWord(key)) m_pending += "expect-setting " + key + " == " + storedFloat(value.get<float>()) + "\n";
    }
    write();
    for (Sink& sink : m_sinks) {
        if (!sink.file) continue;
        // The last of a full disk's refusals can come only when the file is closed.
        errno = 0;
        const int closed = std::fclose(sink.file);
        sink.file = nullptr;
        if (closed != 0) fail(sink, errno ? errno : EIO);
    }
}

void SessionRecorder::write() {
    if (m_pending.empty()) return;
    for (Sink& sink : m_sinks) {
        if (!sink.file) continue;
        errno = 0;
        const bool written = std::fwrite(m_pending.data(), 1, m_pending.size(), sink.file) == m_pending.size();
        if (!written || std::fflush(sink.file) != 0) fail(sink, errno ? errno : EIO);
    }
    m_pending.clear();
}

void SessionRecorder::onAxis(std::string_view name, float value) {
    if (const auto word = scriptWord(name)) m_frameLines += "axis " + *word + " " + exactFloat(value) + "\n";
}
void SessionRecorder::onButton(std::string_view name, bool held) {
    if (const auto word = scriptWord(name)) m_frameLines += "button " + *word + (held ? " down\n" : " up\n");
}
void SessionRecorder::onKey(std::string_view name, bool held) {
    if (const auto word = scriptWord(name)) m_frameLines += "key " + *word + (held ? " down\n" : " up\n");
}
void SessionRecorder::onScriptCommand(const std::string& line) { m_frameLines += line + "\n"; }

std::function<bool(glm::vec2)> SessionRecorder::watchPresses(std::function<bool(glm::vec2)> filter) {
    return [this, filter = std::move(filter)](glm::vec2 at) {
        const bool taken = filter && filter(at);
        if (taken) m_frameLines += "overlay-press " + point(at) + "\n";
        return taken;
    };
}

void SessionRecorder::onPointer(glm::vec2 position) { m_frameLines += "pointer " + point(position) + "\n"; }
void SessionRecorder::onTouch(engine::TouchPhase phase, int id, glm::vec2 position) {
    m_frameLines += "touch " + std::to_string(id) + " " + phaseName(phase) + " " + point(position) + "\n";
}

}  // namespace app
