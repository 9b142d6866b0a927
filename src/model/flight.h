// model: what the designer's figures share (performance.h): units, the stall speed, the
// sink and the excess power on the estimate's polar and thrust, and two searches.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

#include "model/atmosphere.h"
#include "model/estimate.h"
#include "model/performance.h"

namespace korvane::flight {

constexpr double kFoot = 0.3048;                 // m
constexpr double kMph = 0.44704;                 // m/s
constexpr double kPoundForce = 4.4482216152605;  // N
constexpr double kHorsepower = 745.69987158227;  // W
constexpr double kGravity = 9.80665;             // m/s2
constexpr double kFpm = kFoot / 60.0;            // m/s
constexpr double kStatuteMile = 1609.344;        // m

// Vs1 as a true airspeed at density ratio sigma.
inline double stallSpeed(const EstimateModel& m, double sigma) {
  return m.stallEquivalent / std::sqrt(sigma);
}

// The sink (m/s) at load factor n: the power the drag takes, D V / W, with the lift
// n W (a steady turn's; 1 in a straight glide); nothing beyond the stall. A sailplane's:
// no propeller.
inline std::optional<double> sinkAt(const EstimateModel& m, double speed, const Atmosphere& air, double h,
                                    double n = 1.0) {
  const double q = 0.5 * air.density * speed * speed;
  const double cl = n * m.weight / (q * m.area);
  const std::optional<double> cd = dragCoefficientAt(m, cl, speed, h);
  if (!cd) return std::nullopt;
  return q * m.area * *cd * speed / m.weight;
}

// The drag (N) in level flight under power.
inline std::optional<double> levelDrag(const EstimateModel& m, double speed, const Atmosphere& air,
                                       double h) {
  const double q = 0.5 * air.density * speed * speed;
  const double cl = m.weight / (q * m.area);
  const std::optional<double> cd = poweredDragCoefficientAt(m, cl, speed, h);
  if (!cd) return std::nullopt;
  return q * m.area * *cd;
}

struct Top {
  double x = 0, y = -HUGE_VAL;
};

// The largest f on [a, b] by golden sections to within `tolerance` of x, with the
// parabola through the last three points (Press et al., Numerical Recipes, ch. 10); an
// optimum at an end is found at the end.
template <class F>
Top maximize(F f, double a, double b, double tolerance) {
  constexpr double r = 0.6180339887498949;
  double x1 = b - r * (b - a), x2 = a + r * (b - a);
  double f1 = f(x1), f2 = f(x2);
  while (b - a > tolerance) {
    if (f1 < f2) {
      a = x1, x1 = x2, f1 = f2;
      x2 = a + r * (b - a), f2 = f(x2);
    } else {
      b = x2, x2 = x1, f2 = f1;
      x1 = b - r * (b - a), f1 = f(x1);
    }
  }
  Top best = f1 > f2 ? Top{x1, f1} : Top{x2, f2};
  for (double end : {a, b}) {
    const double fe = f(end);
    if (fe > best.y) best = {end, fe};
  }
  return best;
}

// A root of f between a and b where f(a) and f(b) differ in sign: bisection to within
// `tolerance` of x.
template <class F>
double root(F f, double a, double b, double tolerance) {
  double fa = f(a);
  while (std::fabs(b - a) > tolerance) {
    const double c = 0.5 * (a + b), fc = f(c);
    if ((fc > 0) == (fa > 0))
      a = c, fa = fc;
    else
      b = c;
  }
  return 0.5 * (a + b);
}

}  // namespace korvane::flight

namespace korvane {

// The three parts of computePerformance: a sailplane's (soaring.cpp), the take-off and
// landing (field.cpp), the cruise, range, endurance and climb (cruise.cpp).
void computeSoaring(const EstimateModel& dry, const PerformanceOptions& o, EstimateFigures& out,
                    EstimateTables& tables);
void computeField(const EstimateModel& m, const InputParameters& in, const PerformanceOptions& o,
                  EstimateFigures& out);
void computeCruise(const EstimateModel& m, const InputParameters& in, const PerformanceOptions& o,
                   EstimateFigures& out, EstimateTables& tables);

}  // namespace korvane
