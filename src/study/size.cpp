// The size command: the optimum, checked by computing it again, its requirements'
// margins, what relaxing each active requirement or bound by 1 % gives, and where the
// result and the optimum's design file are written.
#include <algorithm>
#include <cmath>

#include "base/float_text.h"
#include "study/sizing.h"

namespace korvane {

namespace {

double scaleOf(double limit) { return std::max(std::fabs(limit), 1e-3); }

// The relaxed figure: a limit or a bound moved 1 % of its size outwards.
double relaxed(double value, bool upwards) {
  const double by = kRelaxShare * (value == 0 ? 1 : std::fabs(value));
  return upwards ? value + by : value - by;
}

Sensitivity relaxedOptimum(const SizingProblem& p, const std::vector<double>& x, std::size_t& evaluations) {
  const SizingResult r = searchSizing(p, &x);
  evaluations += r.evaluations;
  return r.feasible ? Sensitivity{r.objective} : Sensitivity{};
}

}  // namespace

SizingReport sizeDesign(const SizingProblem& p) {
  SizingReport report;
  report.result = searchSizing(p);
  if (!report.result.feasible) return report;
  const std::vector<double>& x = report.result.x;
  report.draft = sizingDraft(p, x);
  report.design = sizingDesign(p, x);
  std::size_t& evaluations = report.result.evaluations;
  for (std::size_t i = 0; i < p.requirements.size(); ++i) {
    const Requirement& req = p.requirements[i];
    const std::optional<double> m = margin(req, report.design);
    report.margins.push_back(m);
    // The search keeps only designs that meet every requirement; one computed again
    // that does not would be no optimum.
    if (!m || *m < 0) {
      report.result.feasible = false;
      return report;
    }
    const bool active = *m <= kActiveShare * scaleOf(req.limit);
    report.active.push_back(active);
    Sensitivity sens;
    if (active) {
      SizingProblem loose = p;
      loose.requirements[i].limit = relaxed(req.limit, req.bound == Bound::AtMost);
      sens = relaxedOptimum(loose, x, evaluations);
    }
    report.requirementSensitivity.push_back(sens);
  }
  for (std::size_t i = 0; i < p.free.size(); ++i) {
    const FreeParameter& f = p.free[i];
    const double near = kActiveShare * (f.hi - f.lo);
    const int at = x[i] <= f.lo + near ? -1 : x[i] >= f.hi - near ? 1 : 0;
    report.atBound.push_back(at);
    Sensitivity sens;
    if (at != 0) {
      SizingProblem loose = p;
      (at < 0 ? loose.free[i].lo : loose.free[i].hi) = relaxed(at < 0 ? f.lo : f.hi, at > 0);
      sens = relaxedOptimum(loose, x, evaluations);
    }
    report.boundSensitivity.push_back(sens);
  }
  return report;
}

namespace {

std::string shownText(double model, const Quantity& q, UnitSystem u) {
  std::string text = shortestText(shownDouble(model, q.dimension, u));
  const std::string_view unit = unitName(q.dimension, u);
  if (!unit.empty()) text.append(" ").append(unit);
  return text;
}

// Why no design meets the requirements: the one closest to meeting them, and how far
// each requirement it fails is off.
std::string noFeasibleLine(const SizingProblem& p, const SizingResult& r) {
  std::string line = "no design in the ranges given meets every requirement";
  if (r.x.empty()) return line + "; the model fails on every design tried: " + r.firstFailure;
  const DesignResult d = sizingDesign(p, r.x);
  if (d.failure) return line + "; the model fails on every design tried: " + r.firstFailure;
  std::string fails;
  for (const Requirement& req : p.requirements) {
    const std::optional<double> m = margin(req, d);
    if (m && *m >= 0) continue;
    const std::optional<double> v = figureValue(*req.quantity, d);
    fails += (fails.empty() ? "" : ", ") + req.given + " (" +
             (v ? shownText(*v, *req.quantity, p.setup.units) : std::string("no value")) + ")";
  }
  if (fails.empty())
    return line + "; " + std::string(p.objective->symbol) + " has no value on any design tried that meets them";
  return line + "; the closest fails " + fails;
}

}  // namespace

int runSize(const Options& o, CommandIo& io, const StudyEnvironment&) {
  const OutputFormat format = o.outputFormat;
  const SizingProblem p = parseSizing(o);
  const SizingReport report = sizeDesign(p);
  const SizingResult& r = report.result;
  const std::string failedNote =
      r.failed == 0 ? std::string()
                    : "korvane size: " + std::to_string(r.failed) + " of the " + std::to_string(r.evaluations) +
                          " designs evaluated cannot be computed (" + r.firstFailure + "); they count as infeasible\n";
  if (!r.feasible) {
    io.err += failedNote + "korvane size: " + noFeasibleLine(p, r) + "\n";
    return kExitFailure;
  }
  const std::string text = format == OutputFormat::Json  ? sizingJson(p, report)
                           : format == OutputFormat::Csv ? sizingCsv(p, report)
                                                         : sizingText(p, report);
  Options toStdout = o;
  toStdout.out.clear();
  int status = writeResult(toStdout, text, io);
  if (status == 0 && !o.out.empty()) status = writeResult(o, designFileText(report.draft, p.setup.units), io);
  io.err += failedNote;
  if (status == 0) noteUnused(o, p.setup, io);
  if (status == 0 && !r.converged) {
    io.err += "korvane size: the search did not converge within its evaluations; the design shown meets every "
              "requirement but may not be the optimum\n";
    return kExitFailure;
  }
  return status;
}

}  // namespace korvane
