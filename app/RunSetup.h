#pragma once
// What a headless run and a window run share before their loops: the data
// directory, the log sinks, the script read up front, and a world with its
// asset roots, settings store, services, --set values and start scene.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/Harness.h"
#include "engine/core/Log.h"

namespace engine {
class SettingsStore;
class World;
}

namespace app {

struct Options;

// The console, capture and data-directory log sinks of one run.
class RunLogs {
public:
    RunLogs(const Options& options, const std::filesystem::path& dataDir);
    const engine::CaptureLogSink& capture() const { return *m_capture; }
    // --print-log: every line of the run on standard output, stamped with its frame and game time.
    void printIfAsked(const Options& options) const;

private:
    std::shared_ptr<engine::CaptureLogSink> m_capture;
    engine::ScopedLogSink m_console;
    engine::ScopedLogSink m_captureScope;
    engine::ScopedLogSink m_file;
};

// The data directory, created when missing; empty (after a printed error) when it cannot be.
std::optional<std::filesystem::path> openDataDir(const Options& options);

// Reads the script before anything runs, so a bad script costs nothing. False (after a printed error) when it is bad.
// A script recorded with another version of the game is read, with a warning saying so.
bool loadScript(const Options& options, std::optional<Script>& script);

// Asset roots, settings store, services, --set values, the --mode/--level keys and the start scene.
// False (after a printed error) when the start scene cannot be loaded. `storeOpened` sees the
// store as the run found it, before the --set values.
bool prepareWorld(engine::World& world, const Options& options, const std::filesystem::path& dataDir,
                  const std::function<void(const engine::SettingsStore&)>& storeOpened = {});

// The end of a run's world: the store saved now, and printed when --print-settings asks.
void finishWorld(engine::World& world, const Options& options);

}  // namespace app
