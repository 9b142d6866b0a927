// One operation of the performance model, or one table row formatted, run a given
// number of times and nothing else: for counting its instructions with callgrind, a
// figure that the load of a shared machine does not move. The count of one operation
// is the difference between a run of N and a run of 0, divided by N:
//
//   valgrind --tool=callgrind --callgrind-out-file=/dev/null model_loop design 1900
//   valgrind --tool=callgrind --callgrind-out-file=/dev/null model_loop design 0
//
// Operations: design (computeDesign of the default powered design), sweep (the design,
// its start values and every row of its sweep), row (formatPattern of one row of the
// default powered table, taking the 19 rows in turn), and the performance estimate:
// estimate-glider and estimate-powered (the figures of the default glider and of the
// default powered design), estimate-curves (the powered figures and the curves at the
// airspeeds of the 19 rows of its table, what `design --table` adds).
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/number_format.h"
#include "model/design.h"
#include "model/estimate.h"
#include "model/sweep.h"

namespace {

using namespace korvane;

constexpr const char* kPoweredRow = "#####.#      ####.#       ##.##       ####.#       ########";

// Each loop keeps a sum of what it computed, so that none is optimised away.
float designs(const InputParameters& in, int count) {
  OutputParameters out{};
  float sum = 0;
  for (int i = 0; i < count; ++i) {
    computeDesign(in, out);
    sum += out.Ts;
  }
  return sum;
}

float sweeps(const InputParameters& in, int count) {
  OutputParameters out{};
  SweepRow row{};
  float sum = 0;
  for (int i = 0; i < count; ++i) {
    computeDesign(in, out);
    SweepState sweep = startSweep(in);
    while (nextSweepRow(sweep, in, out, row) == SweepEvent::Row) sum += row.Re;
  }
  return sum;
}

float formattedRows(const InputParameters& in, int count) {
  OutputParameters out{};
  computeDesign(in, out);
  std::vector<std::array<float, 5>> rows;
  SweepState sweep = startSweep(in);
  SweepRow row{};
  while (nextSweepRow(sweep, in, out, row) == SweepEvent::Row) rows.push_back({row.V, row.RC, row.Eta, row.Sink, row.Re});
  std::size_t length = 0;
  for (int i = 0; i < count; ++i) length += formatPattern(kPoweredRow, rows[static_cast<std::size_t>(i) % rows.size()]).size();
  return static_cast<float>(length);
}

InputParameters gliderOf(InputParameters in) {
  in.glider = 1.0f;
  setGliderPropulsion(in);
  return in;
}

float estimates(const InputParameters& in, int count, bool curves) {
  std::vector<float> speeds;
  if (curves) {
    OutputParameters out{};
    computeDesign(in, out);
    SweepState sweep = startSweep(in);
    SweepRow row{};
    while (nextSweepRow(sweep, in, out, row) == SweepEvent::Row) speeds.push_back(row.V);
  }
  double sum = 0;
  for (int i = 0; i < count; ++i) {
    const EstimateModel m = prepareEstimate(in, {});
    sum += computeEstimate(m).LDmax.value;
    for (float v : speeds) sum += estimateAt(m, v).sink.value_or(0.0);
  }
  return static_cast<float>(sum);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view operation = argc > 1 ? argv[1] : "";
  const int count = argc > 2 ? std::atoi(argv[2]) : 0;
  const InputParameters in = defaultParameters;
  float sum = 0;
  if (operation == "design") {
    sum = designs(in, count);
  } else if (operation == "sweep") {
    sum = sweeps(in, count);
  } else if (operation == "row") {
    sum = formattedRows(in, count);
  } else if (operation == "estimate-glider") {
    sum = estimates(gliderOf(in), count, false);
  } else if (operation == "estimate-powered") {
    sum = estimates(in, count, false);
  } else if (operation == "estimate-curves") {
    sum = estimates(in, count, true);
  } else {
    std::fprintf(stderr, "usage: model_loop design|sweep|row|estimate-glider|estimate-powered|estimate-curves COUNT\n");
    return 2;
  }
  std::printf("%s x %d: %g\n", argv[1], count, static_cast<double>(sum));
  return 0;
}
