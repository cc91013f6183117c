/*
 * Takes a run from its parsed options to a loaded start scene, and saves its settings at the end.
 * The data directory comes first, since the log file goes into it and the settings file and the
 * services are set up from it. prepareWorld then builds the world in layers, each resting on the
 * one before: asset roots, settings store, services, overrides, scene. The steps that can fail
 * print their reason to stderr and return an empty value or false, leaving it to the caller to
 * stop.
 */
#include "app/RunSetup.h"

#include <cstdio>
#include <iostream>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/ScriptHeader.h"
#include "app/Services.h"
#include "engine/assets/DataAsset.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "game/core/PrefsUtility.h"

namespace app {

namespace fs = std::filesystem;

// The sinks stay attached through the scoped members. m_capture is declared before m_captureScope
// in the class, so it exists when the scope takes it; keep that order.
RunLogs::RunLogs(const Options& options, const fs::path& dataDir)
    : m_capture(std::make_shared<engine::CaptureLogSink>()),
      m_console(std::make_shared<engine::ConsoleLogSink>(
          stderr, options.verbose ? engine::LogLevel::Debug : engine::LogLevel::Warning)),
      m_captureScope(m_capture),
      m_file(std::make_shared<engine::FileLogSink>((dataDir / "velmorra.log").string())) {
    // Lines written while the start scene loads belong to no frame yet.
    engine::Log::setClock(0, 0.0);
}

void RunLogs::printIfAsked(const Options& options) const {
    if (!options.printLog) return;
    for (const auto& record : m_capture->records()) std::cout << engine::stampedLine(record) << "\n";
    std::cout.flush();
}

void finishWorld(engine::World& world, const Options& options) {
    world.settings().flush();
    if (options.printSettings) std::cout << world.settings().toJson().dump(2) << std::endl;
}

std::optional<fs::path> openDataDir(const Options& options) {
    const fs::path dataDir = resolveDataDir(options);
    if (dataDir.empty()) {
        std::fprintf(stderr, "velmorra: no data directory: neither HOME nor XDG_DATA_HOME is set and the account "
                             "has no home directory; give one with --data-dir or VELMORRA_DATA_DIR\n");
        return std::nullopt;
    }
    // create_directories returns false for a directory that is already there, so success is judged
    // by the error code and not by the result.
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "velmorra: cannot create the data directory %s: %s\n", dataDir.string().c_str(),
                     ec.message().c_str());
        return std::nullopt;
    }
    return dataDir;
}

// A run without a script is fine: it returns true and leaves `script` as it was.
bool loadScript(const Options& options, std::optional<Script>& script) {
    if (!options.script) return true;
    std::string error;
    // Reading a directory as a stream gives no lines and no error: it would pass as an empty script.
    std::error_code ec;
    const auto status = fs::status(*options.script, ec);
    // A path that is missing or cannot be examined gets past this test, so that Script::load
    // reports it.
    if (!ec && fs::exists(status) && !fs::is_regular_file(status)) {
        std::fprintf(stderr, "velmorra: %s: %s\n", options.script->string().c_str(),
                     fs::is_directory(status) ? "is a directory, not a script" : "is not a regular file");
        return false;
    }
    script = Script::load(*options.script, error);
    if (!script) {
        std::fprintf(stderr, "velmorra: %s\n", error.c_str());
        return false;
    }
    if (const std::string notice = versionNotice(readScriptHeader(script->text()), script->fileName()); !notice.empty())
        engine::Log::warning(notice);
    return true;
}

bool prepareWorld(engine::World& world, const Options& options, const fs::path& dataDir,
                  const std::function<void(const engine::SettingsStore&)>& storeOpened) {
    // Each root goes in at the front, so walking backwards keeps the given order: for A then B, B
    // is added first and A lands ahead of it.
    for (auto it = options.assetRoots.rbegin(); it != options.assetRoots.rend(); ++it) world.assets().addRootFront(*it);
    for (const auto& root : world.assets().roots()) engine::Log::debug("assets: " + root.string());
    world.setSettings(std::make_unique<engine::SettingsStore>(resolveSettingsFile(options, dataDir)));
    if (storeOpened) storeOpened(world.settings());
    installServices(world, options, dataDir);
    // Applied after storeOpened has seen the store and in list order, so the last value given for
    // a key stands.
    for (const auto& s : options.settings) {
        if (std::holds_alternative<int>(s.value)) world.settings().setInt(s.key, std::get<int>(s.value));
        else world.settings().setFloat(s.key, std::get<float>(s.value));
    }
    std::string scene = options.scene;
    // Needs options.level to be set whenever options.mode is. These writes come after the --set
    // values and replace one for the same key.
    if (options.mode) {
        // The level selection screen hands the level over through these two keys; so does the shortcut.
        const engine::DataAsset<game::PrefsUtility> prefs{"PrefsUtility"};
        if (!prefs) {
            std::fprintf(stderr, "velmorra: --mode needs assets/data/PrefsUtility.json\n");
            return false;
        }
        world.settings().setInt(prefs->CurruntMode(), *options.mode);
        world.settings().setInt("Level", *options.level);
        if (!options.sceneGiven) scene = "MainScene";
    }
    // Loaded last, so the scene starts with its assets, services and settings in place.
    if (!world.loadSceneNow(scene)) {
        std::fprintf(stderr, "velmorra: the scene \"%s\" could not be loaded (see the errors above)\n", scene.c_str());
        return false;
    }
    return true;
}

}  // namespace app
