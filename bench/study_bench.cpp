// Throughput of a trade study: 10 000 powered designs (100 spans x 100 weights), each
// with its whole sink and climb table, through the study command as a user runs it,
// CSV output included.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "study/study.h"

namespace korvane {
namespace {

// Runs one study command per iteration and counts its designs (the CSV's rows).
void runStudyBench(benchmark::State& state, const std::vector<std::string>& args, const char* label) {
  const StudyEnvironment env;
  std::size_t designs = 0;
  for (auto _ : state) {
    CommandIo io;
    if (runCommand(args, io, env) != 0) state.SkipWithError(io.err.c_str());
    designs += static_cast<std::size_t>(std::count(io.out.begin(), io.out.end(), '\n')) - 1;
    benchmark::DoNotOptimize(io.out);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(designs));
  state.SetLabel(label);
  state.counters["designs"] = static_cast<double>(designs) / static_cast<double>(state.iterations());
}

// The calculator's columns, which were the defaults before the estimate's: its table
// is computed for every design.
void BM_study10000DesignsWithTables(benchmark::State& state) {
  runStudyBench(state,
                {"study", "--kind", "powered", "--vary", "B=30:49.8:0.2", "--vary", "W=600:798:2", "--format", "csv",
                 "--columns", "B,W,S,W/S,AR,Vmins,RSmin,LDmax,THPm,RCstar,RCcmax,V@RCcmax,V@RCc0,FP,WV2", "--jobs", "1"},
                "designs with tables (items/s = designs/s)");
}
BENCHMARK(BM_study10000DesignsWithTables)->Unit(benchmark::kMillisecond);

// The same 10 000 designs with the performance estimate's powered figures as columns,
// and no table, on one thread as above: what the estimate costs a study, beside the
// calculator's table.
void BM_study10000DesignsWithEstimates(benchmark::State& state) {
  runStudyBench(
      state,
      {"study", "--kind", "powered", "--vary", "B=30:49.8:0.2", "--vary", "W=600:798:2", "--format", "csv",
       "--columns", "B,W,estimate.LDmax,estimate.sink_min,estimate.RC_max,estimate.V_y,estimate.V_max,estimate.ceiling",
       "--jobs", "1"},
      "designs with estimates (items/s = designs/s)");
}
BENCHMARK(BM_study10000DesignsWithEstimates)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
