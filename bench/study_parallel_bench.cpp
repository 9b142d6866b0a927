// A million-design powered study with its tables, as a user runs it: the time on one
// thread and on every core, the speed-up, the peak memory before and after (which must
// not grow with the designs: the rows stream out), and on one thread the cost of
// formatting a row against computing its design and table.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "design/evaluate.h"
#include "study/output.h"
#include "study/study.h"

namespace korvane {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

long peakKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// 1000 spans x 1000 weights (or 100 x 100), the calculator's columns that were the
// defaults before the estimate's (the consistent climb needs the table): the same work
// as the figures measured with them.
constexpr const char* kTableColumns = "B,W,S,W/S,AR,Vmins,RSmin,LDmax,THPm,RCstar,RCcmax,V@RCcmax,V@RCc0,FP,WV2";

double runStudy(unsigned jobs, bool million = true) {
  const std::vector<std::string> args = {"study", "--kind", "powered", "--vary", million ? "B=30:39.99:0.01" : "B=30:39.9:0.1",
                                         "--vary", million ? "W=600:699.9:0.1" : "W=600:699:1", "--format", "csv",
                                         "--columns", kTableColumns, "--jobs", std::to_string(jobs)};
  CommandIo io;
  io.outFd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const Clock::time_point start = Clock::now();
  const int status = runCommand(args, io, StudyEnvironment{});
  const double seconds = secondsSince(start);
  close(io.outFd);
  if (status != 0 || io.outError != 0) std::fprintf(stderr, "the study failed: %s\n", io.err.c_str());
  return seconds;
}

struct RowCosts {
  double compute = 0;  // seconds a design, its table included
  std::vector<double> format;  // seconds a row, by format
};

RowCosts rowCosts() {
  constexpr int kDesigns = 20000;
  std::vector<const Quantity*> columns;
  for (const char* name : {"B", "W", "S", "W/S", "AR", "Vmins", "RSmin", "LDmax", "THPm", "RCstar", "RCcmax",
                           "V@RCcmax", "V@RCc0", "FP", "WV2"})
    columns.push_back(findQuantity(name));
  std::vector<DesignResult> results;
  results.reserve(kDesigns);
  InputParameters in = defaultParameters;
  in.glider = 0.0f;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < kDesigns; ++i) {
    in.B = 30.0f + 0.001f * static_cast<float>(i);
    results.push_back(evaluateDesign(in, true));
  }
  RowCosts costs;
  costs.compute = secondsSince(start) / kDesigns;
  for (OutputFormat format : {OutputFormat::Csv, OutputFormat::Json, OutputFormat::Text}) {
    std::string text;
    const Clock::time_point begin = Clock::now();
    for (std::size_t i = 0; i < results.size(); ++i) {
      appendStudyRow(text, columns, results[i], i, UnitSystem::Us, format);
      if (text.size() > (1 << 20)) text.clear();
    }
    costs.format.push_back(secondsSince(begin) / kDesigns);
  }
  return costs;
}

}  // namespace
}  // namespace korvane

int main() {
  using namespace korvane;
  const unsigned cores = StudyEnvironment{}.cores;
  runStudy(cores, false);
  const long before = peakKib();
  const double one = runStudy(1);
  const double all = runStudy(cores);
  // The goal counts at most 8 cores: on a larger machine, 8 threads as well.
  const unsigned eight = std::min(cores, 8u);
  const double onEight = eight < cores ? runStudy(eight) : all;
  // Far more threads than cores: each freed block wakes one of them, not every one.
  const double many = runStudy(256);
  const long after = peakKib();
  const RowCosts costs = rowCosts();
  std::printf("Study of 1 000 000 powered designs with their tables (CSV to /dev/null)\n");
  std::printf("  one thread, a design: computing %.2f us; formatting its row: CSV %.2f us, JSON %.2f us, text %.2f us\n",
              costs.compute * 1e6, costs.format[0] * 1e6, costs.format[1] * 1e6, costs.format[2] * 1e6);
  std::printf("  formatting / computing: CSV %.2f, JSON %.2f, text %.2f (goal: at most 1)\n",
              costs.format[0] / costs.compute, costs.format[1] / costs.compute, costs.format[2] / costs.compute);
  const double speedup = one / all;
  const double goal = 0.6 * std::min(cores, 8u);
  std::printf("  --jobs 1: %.2f s (%.0f designs/s)\n", one, 1e6 / one);
  std::printf("  --jobs %u (every core): %.2f s (%.0f designs/s)\n", cores, all, 1e6 / all);
  std::printf("  speed-up %.2f on %u cores, %.2f a core (goal: at least %.1f)\n", speedup, cores, speedup / cores, goal);
  if (eight < cores)
    std::printf("  --jobs %u: %.2f s, speed-up %.2f (goal: at least %.1f)\n", eight, onEight, one / onEight, goal);
  std::printf("  --jobs 256: %.2f s, %.2f x the time on every core (goal: at most 1.5)\n", many, many / all);
  std::printf("  peak memory: %ld KiB after a study of 10 000 designs, %ld KiB after those of 1 000 000\n", before,
              after);
  return 0;
}
