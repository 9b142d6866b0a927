// The solve command: the value of one parameter, within its range, that gives a figure
// its target. The range is sampled (a figure need not be monotonic, and the model may
// fail in part of it); a sign change of figure - target between two neighbouring
// samples brackets a root, and the Illinois form of regula falsi closes the bracket on
// the parameter's floats. The bracket nearest the design's own value is the one taken.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "base/float_text.h"
#include "study/sizing.h"

namespace korvane {

namespace {

constexpr int kSamples = 64;
// A target is reached when the figure agrees with it to six significant digits, the
// digits a float always carries.
constexpr double kReached = 5e-6;

struct Sample {
  double x = 0;
  std::optional<double> f;  // figure - target
};

struct Solve {
  SizingProblem problem;
  double target = 0, targetShown = 0;
  std::size_t evaluations = 0, failed = 0;
  std::string firstFailure;
};

Sample at(Solve& s, double x) {
  const DesignResult r = sizingDesign(s.problem, {x});
  ++s.evaluations;
  if (r.failure && s.failed++ == 0)
    s.firstFailure = r.failure->context.empty() ? describeFailure(*r.failure) : r.failure->context;
  const std::optional<double> v = figureValue(*s.problem.objective, r);
  return {x, v ? std::optional<double>(*v - s.target) : std::nullopt};
}

bool reached(const Solve& s, const Sample& p) {
  return p.f && std::fabs(*p.f) <= kReached * std::max(std::fabs(s.target), 1e-6);
}

// Closes a bracket [a, b] whose ends differ in sign; returns the end nearer the target.
Sample closeBracket(Solve& s, Sample a, Sample b) {
  int side = 0;  // which end stayed last time (Illinois: its value is halved)
  double fa = *a.f, fb = *b.f;
  for (int k = 0; k < 200 && !reached(s, a) && !reached(s, b); ++k) {
    const auto fa32 = static_cast<float>(a.x), fb32 = static_cast<float>(b.x);
    if (std::nextafter(fa32, fb32) == fb32 || fa32 == fb32) break;  // neighbouring floats
    double x = b.x - fb * (b.x - a.x) / (fb - fa);
    // Every third step bisects, so a flat end cannot hold the bracket open.
    if (k % 3 == 2 || !(x > std::min(a.x, b.x) && x < std::max(a.x, b.x))) x = (a.x + b.x) / 2;
    const Sample m = at(s, x);
    if (!m.f) {  // a gap in the model inside the bracket: bisect round it
      const Sample half = at(s, (a.x + x) / 2);
      if (!half.f) break;
      if ((*half.f < 0) == (*a.f < 0)) a = half, fa = *half.f;
      else b = half, fb = *half.f;
      continue;
    }
    if ((*m.f < 0) == (*b.f < 0)) {
      b = m, fb = *m.f;
      if (side == -1) fa /= 2;
      side = -1;
    } else {
      a = m, fa = *m.f;
      if (side == 1) fb /= 2;
      side = 1;
    }
  }
  return std::fabs(*a.f) <= std::fabs(*b.f) ? a : b;
}

double currentValue(const Solve& s) {
  const FreeParameter& f = s.problem.free[0];
  const DesignDraft& d = s.problem.setup.draft;
  if (f.quantity->input != nullptr) return d.input.*f.quantity->input;
  if (d.S) return *d.S;
  const DesignResult r = evaluateDesign(finishDesign(d), false);
  return r.failure ? (f.lo + f.hi) / 2 : r.output.S;
}

// --for NAME or NAME=LO:HI; without a range, from half to twice the design's value.
FreeParameter parseFor(const Options& o, const Setup& s) {
  if (o.forName.empty()) usage("solve: accepted: --for NAME (or NAME=LO:HI) and --target FIGURE=VALUE");
  if (o.forName.find('=') != std::string::npos) return parseFree(o.forName, s, "--for");
  FreeParameter f = parseFree(o.forName + "=1:2", s, "--for");
  Solve probe;
  probe.problem.setup = s;
  probe.problem.free = {f};
  const double v = currentValue(probe);
  if (!(v > 0))
    usage("--for " + cut(o.forName) + ": the design's " + o.forName + " is " + shortestText(static_cast<float>(v)) +
          ", so it gives no range; accepted: --for " + o.forName + "=LO:HI");
  f.lo = v / 2;
  f.hi = v * 2;
  f.given = o.forName;
  return f;
}

std::string valueText(double model, const Quantity& q, UnitSystem u) {
  const std::string_view unit = unitName(q.dimension, u);
  return shortestText(shownDouble(model, q.dimension, u)) + (unit.empty() ? "" : " " + std::string(unit));
}

}  // namespace

int runSolve(const Options& o, CommandIo& io, const StudyEnvironment&) {
  const OutputFormat f = o.outputFormat;
  Solve s;
  s.problem.setup = setUp(o);
  const UnitSystem u = s.problem.setup.units;
  s.problem.free.push_back(parseFor(o, s.problem.setup));
  const std::size_t eq = o.target.find('=');
  if (o.target.empty() || eq == std::string::npos) usage("solve: accepted: --target FIGURE=VALUE");
  const Quantity& figure = *parseFigure(o.target.substr(0, eq), "--target " + cut(o.target), s.problem.setup.draft.glider);
  const std::optional<double> t = parseNumber(o.target.substr(eq + 1));
  const std::optional<float> model = t ? fromUnits(*t, figure.dimension, u) : std::nullopt;
  if (!model || !std::isfinite(*t))
    usage("--target " + cut(o.target) + ": accepted: FIGURE=VALUE, VALUE a number in the figure's unit");
  s.target = *model;
  s.targetShown = *t;
  s.problem.objective = &figure;
  const Quantity* const figures[] = {&figure};
  s.problem.needs = needsOf(figures);
  const FreeParameter& p = s.problem.free[0];

  std::vector<Sample> samples;
  for (int k = 0; k <= kSamples; ++k) samples.push_back(at(s, p.lo + (p.hi - p.lo) * k / kSamples));
  const double here = currentValue(s);
  std::optional<Sample> best;
  double nearest = INFINITY;
  for (std::size_t k = 0; k < samples.size(); ++k) {
    const Sample& a = samples[k];
    const bool single = reached(s, a);
    const bool bracket = k + 1 < samples.size() && a.f && samples[k + 1].f && (*a.f < 0) != (*samples[k + 1].f < 0);
    if (!single && !bracket) continue;
    const Sample found = single ? a : closeBracket(s, a, samples[k + 1]);
    if (!reached(s, found)) {
      if (!best) best = found;  // a jump of the figure: kept as the closest so far
      continue;
    }
    const double d = std::fabs(found.x - here);
    if (!best || !reached(s, *best) || d < nearest) best = found, nearest = d;
  }
  const std::string target = std::string(figure.symbol) + "=" + shortestText(s.targetShown);
  const std::string failedNote = s.failed == 0 ? std::string()
      : "korvane solve: the model cannot compute " + std::to_string(s.failed) + " of the " + std::to_string(s.evaluations) +
        " designs tried in the range (" + s.firstFailure + ")\n";
  const std::string range = std::string(p.quantity->symbol) + " from " + valueText(p.lo, *p.quantity, u) + " to " +
                            valueText(p.hi, *p.quantity, u);
  if (!best || !reached(s, *best)) {
    // The end of the range, or the jump, that comes closest.
    const Sample* closest = best ? &*best : nullptr;
    for (const Sample& a : samples)
      if (a.f && (closest == nullptr || std::fabs(*a.f) < std::fabs(*closest->f))) closest = &a;
    io.err += failedNote;
    if (closest == nullptr) {
      io.err += "korvane solve: " + target + " cannot be reached: the model fails on every design with " + range + "\n";
      return kExitFailure;
    }
    const std::string jump = best ? " (" + std::string(figure.symbol) + " jumps past the target there)" : "";
    io.err += "korvane solve: " + target + " cannot be reached with " + range + "; " + std::string(p.quantity->symbol) +
              " = " + valueText(closest->x, *p.quantity, u) + " comes closest" + jump + ": " + std::string(figure.symbol) +
              " = " + valueText(*closest->f + s.target, figure, u) + "\n";
    return kExitFailure;
  }
  const double value = best->x, reachedValue = *best->f + s.target;
  std::string text;
  if (f == OutputFormat::Json) {
    nlohmann::ordered_json j;
    j["parameter"] = std::string(p.quantity->symbol);
    j["value"] = shownDouble(value, p.quantity->dimension, u);
    j["unit"] = std::string(unitName(p.quantity->dimension, u));
    j["figure"] = {{"name", std::string(figure.symbol)},
                   {"value", shownDouble(reachedValue, figure.dimension, u)},
                   {"unit", std::string(unitName(figure.dimension, u))},
                   {"target", s.targetShown}};
    j["evaluations"] = s.evaluations;
    text = j.dump(2) + "\n";
  } else if (f == OutputFormat::Csv) {
    text = "parameter,value,unit,figure,figure_value,figure_unit,target\n" + std::string(p.quantity->symbol) + "," +
           shortestText(shownDouble(value, p.quantity->dimension, u)) + "," + std::string(unitName(p.quantity->dimension, u)) +
           "," + std::string(figure.symbol) + "," + shortestText(shownDouble(reachedValue, figure.dimension, u)) + "," +
           std::string(unitName(figure.dimension, u)) + "," + shortestText(s.targetShown) + "\n";
  } else {
    text = std::string(p.quantity->symbol) + " = " + valueText(value, *p.quantity, u) + " gives " +
           std::string(figure.symbol) + " = " + valueText(reachedValue, figure, u) + " (target " +
           shortestText(s.targetShown) + ", " + std::to_string(s.evaluations) + " designs evaluated)\n";
  }
  const int status = writeResult(o, text, io);
  io.err += failedNote;
  if (status == 0) noteUnused(o, s.problem.setup, io);
  return status;
}

}  // namespace korvane
