// The sizing's search, with NLopt's COBYLA.
//
// The free parameters are scaled to the unit box. A Halton sample of the box finds
// where the feasible designs are (and where the model cannot compute one); COBYLA,
// which takes the requirements as inequality constraints without derivatives, starts
// from the best distinct points of the sample, and a last COBYLA run refines the best
// design met. COBYLA ends on the boundary of an active requirement from either side,
// so the answer is the best design evaluated that meets every requirement, and a
// bisection between it and COBYLA's last point brings it onto the boundary.
#include <nlopt.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "study/sizing.h"

namespace korvane {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// What COBYLA is given for a design with no value: every requirement failed by its
// whole scale, and an objective worse than any met.
constexpr double kFailedViolation = 1;

struct Point {
  std::vector<double> u;  // in the unit box
  double objective = kInf;  // to be minimised (maximising: the figure negated), model units
  double violation = kInf;  // the sum of the scaled shortfalls; 0 when every requirement holds
  bool computed = false;    // the objective has a value
};

struct Search {
  const SizingProblem& p;
  SizingResult result;
  std::vector<double> scales;  // each requirement's
  double objectiveScale = 1;
  double worstObjective = -kInf;
  Point best;                  // the best feasible point
  Point leastViolating;
  Point last;                  // the cache of the last point asked for
  std::vector<double> lastMargins;
  bool haveLast = false;
};

std::vector<double> modelPoint(const SizingProblem& p, const std::vector<double>& u) {
  std::vector<double> x(u.size());
  for (std::size_t i = 0; i < u.size(); ++i) {
    const FreeParameter& f = p.free[i];
    x[i] = std::clamp(f.lo + std::clamp(u[i], 0.0, 1.0) * (f.hi - f.lo), f.lo, f.hi);
  }
  return x;
}

std::string failureText(const Failure& f) { return f.context.empty() ? describeFailure(f) : f.context; }

const Point& evaluate(Search& s, const std::vector<double>& u) {
  if (s.haveLast && s.last.u == u) return s.last;
  const DesignResult r = sizingDesign(s.p, modelPoint(s.p, u));
  ++s.result.evaluations;
  Point pt;
  pt.u = u;
  s.lastMargins.assign(s.p.requirements.size(), -kFailedViolation);
  const std::optional<double> obj = figureValue(*s.p.objective, r);
  if (r.failure) {
    if (s.result.failed++ == 0) s.result.firstFailure = failureText(*r.failure);
  }
  if (obj) {
    pt.computed = true;
    pt.objective = s.p.maximise ? -*obj : *obj;
    s.worstObjective = std::max(s.worstObjective, pt.objective);
  }
  double violation = pt.computed ? 0 : kFailedViolation;
  for (std::size_t i = 0; i < s.p.requirements.size(); ++i) {
    const std::optional<double> m = margin(s.p.requirements[i], r);
    const double scaled = m ? *m / s.scales[i] : -kFailedViolation;
    s.lastMargins[i] = scaled;
    violation += std::max(0.0, -scaled);
  }
  pt.violation = violation;
  if (violation == 0 && pt.objective < s.best.objective) s.best = pt;
  if (violation < s.leastViolating.violation) s.leastViolating = pt;
  s.last = pt;
  s.haveLast = true;
  return s.last;
}

double objectiveOf(unsigned n, const double* u, double*, void* data) {
  auto& s = *static_cast<Search*>(data);
  const Point& pt = evaluate(s, std::vector<double>(u, u + n));
  if (!pt.computed) return (s.worstObjective > -kInf ? s.worstObjective : 0) / s.objectiveScale + 1;
  return pt.objective / s.objectiveScale;
}

void constraintsOf(unsigned m, double* out, unsigned n, const double* u, double*, void* data) {
  auto& s = *static_cast<Search*>(data);
  evaluate(s, std::vector<double>(u, u + n));
  for (unsigned i = 0; i < m; ++i) out[i] = -s.lastMargins[i];
}

// One COBYLA run from `u` with the initial step `step`; its last point and whether it
// ended by its tolerances.
bool localSearch(Search& s, std::vector<double>& u, double step, int maxEvaluations) {
  const auto n = static_cast<unsigned>(u.size());
  nlopt_opt opt = nlopt_create(NLOPT_LN_COBYLA, n);
  const std::vector<double> lo(n, 0.0), hi(n, 1.0), steps(n, step);
  nlopt_set_lower_bounds(opt, lo.data());
  nlopt_set_upper_bounds(opt, hi.data());
  nlopt_set_min_objective(opt, objectiveOf, &s);
  const auto m = static_cast<unsigned>(s.p.requirements.size());
  if (m > 0) {
    const std::vector<double> tol(m, 1e-9);
    nlopt_add_inequality_mconstraint(opt, m, constraintsOf, &s, tol.data());
  }
  nlopt_set_initial_step(opt, steps.data());
  nlopt_set_xtol_abs1(opt, 1e-7);
  nlopt_set_ftol_rel(opt, 1e-12);
  nlopt_set_maxeval(opt, maxEvaluations);
  double f = 0;
  const nlopt_result code = nlopt_optimize(opt, u.data(), &f);
  nlopt_destroy(opt);
  return code == NLOPT_XTOL_REACHED || code == NLOPT_FTOL_REACHED || code == NLOPT_SUCCESS ||
         code == NLOPT_ROUNDOFF_LIMITED;
}

// Between the best feasible point and a better infeasible one lies the boundary of the
// requirement that stops the way: a bisection finds the feasible side's last point.
void bisectTowards(Search& s, const std::vector<double>& target) {
  if (s.best.objective == kInf) return;
  const std::vector<double> from = s.best.u;
  double in = 0, out = 1;
  for (int k = 0; k < 30; ++k) {
    const double t = (in + out) / 2;
    std::vector<double> u(from.size());
    for (std::size_t i = 0; i < u.size(); ++i) u[i] = from[i] + t * (target[i] - from[i]);
    if (evaluate(s, u).violation == 0) in = t;
    else out = t;
  }
}

double radicalInverse(std::size_t k, unsigned base) {
  double value = 0, digit = 1.0 / base;
  for (; k > 0; k /= base, digit /= base) value += static_cast<double>(k % base) * digit;
  return value;
}

std::vector<Point> sample(Search& s) {
  static constexpr unsigned kPrimes[] = {2, 3, 5, 7, 11, 13};
  const std::size_t n = s.p.free.size();
  const std::size_t count = 20 + 10 * n;
  std::vector<Point> points;
  points.push_back(evaluate(s, std::vector<double>(n, 0.5)));
  for (std::size_t k = 1; k <= count; ++k) {
    std::vector<double> u(n);
    for (std::size_t i = 0; i < n; ++i) u[i] = radicalInverse(k, kPrimes[i]);
    points.push_back(evaluate(s, u));
  }
  return points;
}

double distance(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0;
  for (std::size_t i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

// The sample's best distinct points: the feasible ones by objective, then the others
// by how far they fall short.
std::vector<std::vector<double>> startsOf(std::vector<Point> points, std::size_t wanted) {
  std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) {
    if ((a.violation == 0) != (b.violation == 0)) return a.violation == 0;
    if (a.violation == 0) return a.objective < b.objective;
    return a.violation < b.violation;
  });
  std::vector<std::vector<double>> starts;
  for (const Point& pt : points) {
    if (starts.size() == wanted) break;
    if (std::all_of(starts.begin(), starts.end(), [&](const auto& st) { return distance(st, pt.u) > 0.2; }))
      starts.push_back(pt.u);
  }
  return starts;
}

}  // namespace

const bool kSizingSearchBuilt = true;

SizingResult searchSizing(const SizingProblem& p, const std::vector<double>* start) {
  Search s{p, {}, {}, 1, -kInf, {}, {}, {}, {}, false};
  for (const Requirement& r : p.requirements) s.scales.push_back(std::max(std::fabs(r.limit), 1e-3));
  const std::size_t n = p.free.size();
  const int budget = 150 + 60 * static_cast<int>(n);
  std::vector<double> finalPoint;
  bool converged = true;
  if (start != nullptr) {
    std::vector<double> u(n);
    for (std::size_t i = 0; i < n; ++i) u[i] = std::clamp(((*start)[i] - p.free[i].lo) / (p.free[i].hi - p.free[i].lo), 0.0, 1.0);
    const Point& first = evaluate(s, u);
    if (first.computed) s.objectiveScale = std::max(std::fabs(first.objective), 1e-6);
    converged = localSearch(s, u, 0.02, budget);
    finalPoint = u;
  } else {
    const std::vector<Point> points = sample(s);
    const Point& scaleFrom = s.best.objective < kInf ? s.best : s.leastViolating;
    if (scaleFrom.computed) s.objectiveScale = std::max(std::fabs(scaleFrom.objective), 1e-6);
    for (std::vector<double> u : startsOf(points, n <= 2 ? 3 : 4)) localSearch(s, u, 0.1, budget);
    std::vector<double> u = s.best.objective < kInf ? s.best.u : s.leastViolating.u;
    converged = localSearch(s, u, 0.01, budget);
    finalPoint = u;
  }
  bisectTowards(s, finalPoint);
  const bool feasible = s.best.objective < kInf;
  const Point& answer = feasible ? s.best : s.leastViolating;
  s.result.feasible = feasible;
  s.result.converged = converged;
  if (!answer.u.empty()) s.result.x = modelPoint(p, answer.u);
  s.result.objective = p.maximise ? -answer.objective : answer.objective;
  return s.result;
}

}  // namespace korvane
