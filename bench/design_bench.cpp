// Throughput of the performance model: designs per second, whole sweeps of the
// default powered design (design, start values and every row up to the figures of
// merit), and the text of one table row.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "console/number_format.h"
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

// The powered row of the sink and climb table, as the driver writes it.
constexpr const char* kPoweredRow = "#####.#      ####.#       ##.##       ####.#       ########";

// The rows of the default powered sweep, formatted one after the other.
void BM_formatTableRow(benchmark::State& state) {
  const InputParameters in = defaultParameters;
  OutputParameters out{};
  computeDesign(in, out);
  SweepState sweep = startSweep(in);
  SweepRow row{};
  std::vector<std::array<float, 5>> rows;
  while (nextSweepRow(sweep, in, out, row) == SweepEvent::Row) rows.push_back({row.V, row.RC, row.Eta, row.Sink, row.Re});
  std::size_t next = 0;
  for (auto _ : state) {
    std::string text = formatPattern(kPoweredRow, rows[next]);
    benchmark::DoNotOptimize(text);
    next = next + 1 == rows.size() ? 0 : next + 1;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("rows");
}
BENCHMARK(BM_formatTableRow);

}  // namespace
}  // namespace korvane
