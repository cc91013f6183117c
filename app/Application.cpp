#include "app/Application.h"

#include <cstdio>
#include <iostream>
#include <memory>

#include "app/CommandLine.h"
#include "app/Harness.h"
#include "app/Services.h"
#include "app/Window.h"
#include "engine/assets/AssetRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "game/core/PrefsUtility.h"

namespace app {

namespace fs = std::filesystem;

namespace {

int runHeadless(const Options& options) {
    const fs::path dataDir = resolveDataDir(options);
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "velmorra: cannot create the data directory %s: %s\n", dataDir.string().c_str(),
                     ec.message().c_str());
        return kExitLoadFailed;
    }

    auto console = std::make_shared<engine::ConsoleLogSink>(
        stderr, options.verbose ? engine::LogLevel::Debug : engine::LogLevel::Warning);
    auto capture = std::make_shared<engine::CaptureLogSink>();
    auto file = std::make_shared<engine::FileLogSink>((dataDir / "velmorra.log").string());
    engine::ScopedLogSink consoleScope(console), captureScope(capture), fileScope(file);

    // Read the script before anything runs, so a bad script costs nothing.
    std::optional<Script> script;
    if (options.script) {
        std::string error;
        script = Script::load(*options.script, error);
        if (!script) {
            std::fprintf(stderr, "velmorra: %s\n", error.c_str());
            return kExitLoadFailed;
        }
    }

    int status = kExitOk;
    {
        engine::World world;
        for (auto it = options.assetRoots.rbegin(); it != options.assetRoots.rend(); ++it)
            world.assets().addRootFront(*it);
        world.setSettings(std::make_unique<engine::SettingsStore>(resolveSettingsFile(options, dataDir)));
        installServices(world, options, dataDir);
        for (const auto& s : options.settings) {
            if (std::holds_alternative<int>(s.value)) world.settings().setInt(s.key, std::get<int>(s.value));
            else world.settings().setFloat(s.key, std::get<float>(s.value));
        }
        std::string scene = options.scene;
        if (options.mode) {
            // The level selection screen hands the level over through these two keys; so does the shortcut.
            const engine::DataAsset<game::PrefsUtility> prefs{"PrefsUtility"};
            if (!prefs) {
                std::fprintf(stderr, "velmorra: --mode needs assets/data/PrefsUtility.json\n");
                return kExitLoadFailed;
            }
            world.settings().setInt(prefs->CurruntMode(), *options.mode);
            world.settings().setInt("Level", *options.level);
            if (!options.sceneGiven) scene = "MainScene";
        }
        if (!world.loadSceneNow(scene)) {
            std::fprintf(stderr, "velmorra: the scene \"%s\" could not be loaded (see the errors above)\n",
                         scene.c_str());
            return kExitLoadFailed;
        }

        std::optional<Harness> harness;
        if (script) harness.emplace(world, *capture, std::move(*script));

        std::uint64_t frames = 0;
        while (!world.quitRequested()) {
            if (harness) {
                harness->advance();
                if (harness->finished() && !options.seconds && !options.frames) break;
            }
            if (options.frames && frames >= *options.frames) break;
            if (options.seconds && world.time().unscaledTime() + 1e-9 >= *options.seconds) break;
            world.step(options.frameTime);
            ++frames;
        }
        if (harness && !harness->finished()) {
            std::fprintf(stderr, "velmorra: the run stopped before the script ended\n");
            status = kExitExpectationFailed;
        }
        if (harness && harness->failures() > 0) status = kExitExpectationFailed;
        world.settings().flush();
        if (options.printSettings) std::cout << world.settings().toJson().dump(2) << std::endl;
    }
    if (options.printLog) {
        for (const auto& record : capture->records())
            std::cout << "[" << engine::logLevelName(record.level) << "] " << record.message << "\n";
        std::cout.flush();
    }
    return status;
}

}  // namespace

int run(const std::vector<std::string>& args) {
    const ParsedCommandLine parsed = parseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "velmorra: %s\n", parsed.error.c_str());
        return kExitBadCommandLine;
    }
    const Options& options = parsed.options;
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return kExitOk;
    }
    if (options.check) {
        std::vector<std::string> paths;
        for (auto& p : options.checkPaths) paths.push_back(p.string());
        return runCheck(paths, options.verbose);
    }
    if (options.headless) return runHeadless(options);
    return runWindow(options);
}

}  // namespace app
