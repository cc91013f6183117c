/*
 * Turns an argument list into one action and its exit status. run() answers parse errors, help,
 * version and bug reports first, then merges a script's header into the options, because the
 * choices after it read those options. A headless run opens the data directory, logs, script and
 * recorder, prepares the world and then loops: the harness acts, the recorder notes the coming
 * frame, the world steps, the recorder closes the frame. Harness and recorder meet in onActed,
 * which hands script lines to the recording.
 */
#include "app/Application.h"

#include <cstdio>
#include <iostream>
#include <memory>

#include "app/BugReport.h"
#include "app/CommandLine.h"
#include "app/Harness.h"
#include "app/RunSetup.h"
#include "app/ScriptFrameTime.h"
#include "app/ScriptHeader.h"
#include "app/SessionRecorder.h"
#include "app/Version.h"
#include "app/Window.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"

namespace app {

namespace fs = std::filesystem;

namespace {

int runHeadless(const Options& options) {
    const auto dataDir = openDataDir(options);
    if (!dataDir) return kExitLoadFailed;
    RunLogs logs(options, *dataDir);
    std::optional<Script> script;
    if (!loadScript(options, script)) return kExitLoadFailed;

    std::optional<SessionRecorder> recorder;
    if (options.record) recorder.emplace(options, *dataDir);

    int status = kExitOk;
    {
        // The inner block destroys the harness and then the world before the log is printed below;
        // the harness is declared after the world it was given, so it goes first.
        engine::World world;
        // Reads the script's text, so it has to run before the script is moved into the harness
        // further down.
        const auto storeOpened = [&recorder, &script](const engine::SettingsStore& store) {
            if (script)
                if (const std::string notice = replayStoreNotice(readScriptHeader(script->text()), store);
                    !notice.empty())
                    engine::Log::warning(notice);
            if (recorder) recorder->start(store);
        };
        if (!prepareWorld(world, options, *dataDir, storeOpened)) return kExitLoadFailed;

        std::optional<Harness> harness;
        if (script) harness.emplace(world, logs.capture(), std::move(*script), recorder ? &*recorder : nullptr);
        if (harness && recorder)
            harness->onActed = [&recorder](const std::string& line) { recorder->onScriptCommand(line); };

        std::uint64_t frames = 0;
        while (!world.quitRequested()) {
            if (harness) {
                harness->advance();
                // A finished script ends the run only when no time or frame limit was given; with
                // a limit the world keeps stepping until that limit.
                if (harness->finished() && !options.seconds && !options.frames) break;
            }
            // Tested before the step, so --frames 0 steps nothing and --frames 3 steps exactly
            // three times.
            if (options.frames && frames >= *options.frames) break;
            // The small tolerance absorbs rounding in the clock: at 0.9999999999 with a limit of 1
            // the run stops here instead of taking one more step.
            if (options.seconds && world.time().unscaledTime() + 1e-9 >= *options.seconds) break;
            // Asked again before each step, so a frame time supplied for the script takes
            // precedence over the option from that frame on.
            const double frameTime = scriptFrameTime(world).value_or(options.frameTime);
            if (recorder) recorder->beforeFrame(world, frameTime);
            world.step(frameTime);
            if (recorder) recorder->afterFrame();
            ++frames;
        }
        if (recorder) recorder->finish(&world);
        if (harness && !harness->finished()) {
            std::fprintf(stderr, "velmorra: the run stopped before the script ended\n");
            status = kExitExpectationFailed;
        }
        if (harness && harness->failures() > 0) status = kExitExpectationFailed;
        finishWorld(world, options);
    }
    logs.printIfAsked(options);
    return status;
}

}  // namespace

int run(const std::vector<std::string>& args) {
    ParsedCommandLine parsed = parseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "velmorra: %s\n", parsed.error.c_str());
        return kExitBadCommandLine;
    }
    Options& options = parsed.options;
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return kExitOk;
    }
    if (options.version) {
        std::printf("velmorra %s\n", std::string(kVersion).c_str());
        return kExitOk;
    }
    if (options.report) return writeBugReport(options);
    if (options.script && options.record) {
        std::error_code a, b;
        // Compares resolved paths, so "a.vms" and "./a.vms" count as the same file. If either path
        // fails to resolve, the comparison is not trusted and the run goes on.
        if (fs::weakly_canonical(*options.script, a) == fs::weakly_canonical(*options.record, b) && !a && !b) {
            std::fprintf(stderr, "velmorra: --record would write over the --script it plays; give another file\n");
            return kExitBadCommandLine;
        }
    }
    // A recorded session brings its start with it: the scene or level, the frame time, the store.
    if (options.script) {
        if (const std::string problem = applyScriptHeader(readScriptHeaderFile(*options.script), options);
            !problem.empty()) {
            std::fprintf(stderr, "velmorra: %s: %s\n", printable(options.script->string()).c_str(), problem.c_str());
            return kExitLoadFailed;
        }
    }
    if (options.bakeNavmesh) return runBakeNavmesh(options.bakeScenes);
    if (options.check) {
        std::vector<std::string> paths;
        for (auto& p : options.checkPaths) paths.push_back(p.string());
        return runCheck(paths, options.verbose);
    }
    if (options.types) return runTypes();
    if (options.headless) return runHeadless(options);
    return runWindow(options);
}

}  // namespace app
