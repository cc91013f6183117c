// Harness script reading: a script is read whole before the game starts, so
// reading must stay linear in the file, whatever its lines hold.
// Run: build/bench/velmorra_bench --benchmark_filter=Script

#include <benchmark/benchmark.h>

#include <string>

#include "app/Harness.h"

namespace {

// A script of `lines` ordinary commands with quoted paths.
std::string ordinaryScript(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "walk-to \"Levels/Police Level 6/Marker " + std::to_string(i) + "\" within 1.5 timeout 20\n" +
                "expect-log-count Remaning Enemies >= 0\n";
    return text;
}

void BM_ScriptParseOrdinary(benchmark::State& state) {
    const std::string text = ordinaryScript(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string error;
        auto script = app::Script::parse(text, "bench.vms", error);
        benchmark::DoNotOptimize(script);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ScriptParseOrdinary)->Arg(100)->Arg(1000)->Arg(10000);

// One long line of quotes that never close: the words are still read once each.
void BM_ScriptLineOfOpenQuotes(benchmark::State& state) {
    std::string line = "expect-log";
    for (std::int64_t i = 0; i < state.range(0); ++i) line += " \"a";
    for (auto _ : state) benchmark::DoNotOptimize(app::parseScriptLine(line, 1));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ScriptLineOfOpenQuotes)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

}  // namespace
