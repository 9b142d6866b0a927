// The chart of a sizing with two free parameters: the objective's contours over them,
// each requirement's boundary with the side that fails it shaded, and the optimum.
#include <cmath>

#include "study/plot.h"
#include "study/sizing.h"

namespace korvane {

namespace {

constexpr std::size_t kGridSteps = 41;
constexpr int kContours = 6;

std::vector<double> steps(const FreeParameter& f) {
  std::vector<double> v;
  for (std::size_t k = 0; k < kGridSteps; ++k)
    v.push_back(f.lo + (f.hi - f.lo) * static_cast<double>(k) / (kGridSteps - 1));
  return v;
}

std::vector<double> shownAxis(const std::vector<double>& model, const Quantity& q, UnitSystem u) {
  std::vector<double> v;
  v.reserve(model.size());
  for (const double m : model) v.push_back(shownDouble(m, q.dimension, u));
  return v;
}

}  // namespace

std::optional<Chart> sizingChart(const Options& o, CommandIo& io, int& status) {
  return sizingChart(o, setUp(o), io, status);
}

std::optional<Chart> sizingChart(const Options& o, const Setup& setup, CommandIo& io, int& status) {
  if (!o.varies.empty()) usage("plot: accepted: --vary (a study's chart) or --free (a sizing's chart), not both");
  const SizingProblem p = parseSizing(o, setup);
  if (p.free.size() != 2)
    usage("plot: a sizing's chart has two free parameters, and " + std::to_string(p.free.size()) +
          " are given; accepted: two --free NAME=LO:HI");
  const UnitSystem u = p.setup.units;
  const Quantity& qx = *p.free[0].quantity;
  const Quantity& qy = *p.free[1].quantity;
  const std::vector<double> xs = steps(p.free[0]), ys = steps(p.free[1]);
  ChartGrid objective{shownAxis(xs, qx, u), shownAxis(ys, qy, u), {}};
  std::vector<ChartGrid> margins(p.requirements.size(), ChartGrid{objective.x, objective.y, {}});
  std::size_t failed = 0;
  for (const double y : ys)
    for (const double x : xs) {
      const DesignResult r = sizingDesign(p, {x, y});
      if (r.failure) ++failed;
      const std::optional<double> v = figureValue(*p.objective, r);
      objective.z.push_back(v ? shownDouble(*v, p.objective->dimension, u) : NAN);
      for (std::size_t i = 0; i < p.requirements.size(); ++i) {
        const std::optional<double> m = margin(p.requirements[i], r);
        margins[i].z.push_back(m ? *m : NAN);
      }
    }
  if (failed == kGridSteps * kGridSteps) {
    io.err += "korvane plot: the model fails on every design of the ranges given, there is nothing to draw\n";
    status = kExitFailure;
    return std::nullopt;
  }
  Chart chart;
  chart.title = std::string(p.objective->symbol) + " (" + std::string(p.objective->description) + ") over " +
                std::string(qx.symbol) + " and " + std::string(qy.symbol);
  chart.xLabel = withUnit(qx.description, qx.dimension, u);
  chart.yLabel = withUnit(qy.description, qy.dimension, u);
  const std::string_view unit = unitName(p.objective->dimension, u);
  for (const double level : contourLevels(objective, kContours))
    chart.series.push_back(contourSeries(objective, level, std::string(p.objective->symbol) + " " + markedValue(level) +
                                                                (unit.empty() ? "" : " " + std::string(unit))));
  for (std::size_t i = 0; i < p.requirements.size(); ++i) {
    chart.series.push_back(contourSeries(margins[i], 0, p.requirements[i].given));
    const std::vector<ChartRegion> failing = regionsBelow(margins[i], 0);
    chart.shaded.insert(chart.shaded.end(), failing.begin(), failing.end());
  }
  if (p.requirements.empty()) {
    // Where the model cannot compute a design is shaded all the same.
    ChartGrid computed = objective;
    for (double& z : computed.z) z = std::isfinite(z) ? 1 : NAN;
    chart.shaded = regionsBelow(computed, 0.5);
  }
  chart.notes.push_back("Shaded: designs that fail a requirement or that the model cannot compute.");
  if (!kSizingSearchBuilt) {
    chart.notes.push_back("The optimum is not marked: this build has no sizing search (korvane size on the command line finds it).");
    return chart;
  }
  const SizingResult best = searchSizing(p);
  if (best.feasible) {
    chart.marks.push_back({"optimum: " + std::string(p.objective->symbol) + " " + markedValue(shownDouble(best.objective, p.objective->dimension, u)),
                           shownDouble(best.x[0], qx.dimension, u), shownDouble(best.x[1], qy.dimension, u)});
  } else {
    chart.notes.push_back("No design of the ranges given meets every requirement.");
    io.err += "korvane plot: no design of the ranges given meets every requirement\n";
  }
  return chart;
}

}  // namespace korvane
