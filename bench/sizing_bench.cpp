// The sizing as a user runs it (the size command, its report as JSON): a two-parameter
// sizing with the performance estimate's figures (the budget: 0.5 s) and a
// six-parameter one (the budget: 5 s), each on one thread, as the search is.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "study/study.h"

namespace korvane {
namespace {

void runSizing(benchmark::State& state, const std::vector<std::string>& args) {
  const StudyEnvironment env;
  double evaluations = 0;
  for (auto _ : state) {
    CommandIo io;
    if (runCommand(args, io, env) != 0) state.SkipWithError(io.err.c_str());
    else evaluations += nlohmann::json::parse(io.out)["evaluations"].get<double>();
  }
  state.counters["designs"] = evaluations / static_cast<double>(state.iterations());
}

void BM_sizeTwoParametersWithEstimate(benchmark::State& state) {
  runSizing(state, {"size", KORVANE_SOURCE_DIR "/examples/trainer.toml", "--free", "B=26:40", "--free", "W=1400:1800",
                    "--maximise", "estimate.RC_max", "--require", "estimate.V_max>=125", "--require", "Vso<=52",
                    "--format", "json"});
}
BENCHMARK(BM_sizeTwoParametersWithEstimate)->Unit(benchmark::kMillisecond);

void BM_sizeSixParameters(benchmark::State& state) {
  runSizing(state, {"size", KORVANE_SOURCE_DIR "/examples/trainer.toml", "--free", "B=26:40", "--free", "W=1400:1800",
                    "--free", "BHP=70:160", "--free", "Vs1=45:60", "--free", "E=0.7:0.9", "--free", "Dp=60:76",
                    "--minimise", "BHP", "--require", "RCcmax>=800", "--require", "AR<=8", "--require",
                    "estimate.V_max>=125", "--require", "Vso<=50", "--format", "json"});
}
BENCHMARK(BM_sizeSixParameters)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
