// Throughput of the performance model: designs per second, and whole sweeps of the
// default powered design (design, start values and every row up to the figures of
// merit).
#include <benchmark/benchmark.h>

#include "model/design.h"
#include "model/sweep.h"

namespace korvane {
namespace {

void BM_computeDesign(benchmark::State& state) {
  InputParameters in = defaultParameters;
  OutputParameters out{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(in);
    computeDesign(in, out);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("designs");
}
BENCHMARK(BM_computeDesign);

void BM_defaultPoweredSweep(benchmark::State& state) {
  InputParameters in = defaultParameters;
  OutputParameters out{};
  int rows = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(in);
    computeDesign(in, out);
    SweepState sweep = startSweep(in);
    SweepRow row{};
    while (nextSweepRow(sweep, in, out, row) == SweepEvent::Row) {
      benchmark::DoNotOptimize(row);
      ++rows;
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("sweeps");
  state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_defaultPoweredSweep);

}  // namespace
}  // namespace korvane
