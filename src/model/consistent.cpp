#include "model/consistent.h"

#include <algorithm>

#include "base/failure_sites.h"
#include "model/checked.h"
#include "model/power.h"

namespace korvane {

namespace {

constexpr float kOneThird = 1.0f / 3.0f;

// The consistent climb rate at V, the formulas of a sweep row and of consistentRow in
// one long double expression with no store between them: smooth enough in V that a
// search can place its optimum and its root to well below a float's step. The whole
// powers Xs^4 and Xp^3 are products here (power takes them through logarithms, to the
// same value within the last bits of a long double); the thirds are power's own.
long double climbAt(long double V, const OutputParameters& out) {
  const FailureSite at = site::consistent(2);
  const long double Xs = checkedDiv(V, wide(out.Vmins), at);
  const long double Xs2 = Xs * Xs;
  const long double sinkRatio = checkedDiv(Xs2 * Xs2 * wide(0.25f) + wide(0.75f), Xs, at);
  const long double sink = sinkRatio * wide(out.RSmin) * 60.0L;
  const long double Xp = checkedDiv(V, wide(out.Vprop), at);
  const long double Sp = checkedSqrt(Xp * Xp * Xp * wide(0.2327f) + wide(1.0f), at);
  const long double lift = power(wide(1.0f) + Sp, wide(kOneThird), at) - power(Sp + wide(-1.0f), wide(kOneThird), at);
  const long double eta = lift * wide(0.92264f) * Xp * wide(0.85f);
  return wide(out.RCstar) * eta - sink;
}

// A search ends when its interval is below 1/16 of a float's step at that speed.
bool narrowEnough(long double lo, long double hi) { return hi - lo <= std::max(hi, -lo) * 0x1p-28L; }
constexpr int kMaxSearchSteps = 200;

// The speed a search found, as the float in the table's range of airspeeds.
float speedWithin(long double V, std::span<const ConsistentRow> rows) {
  return std::clamp(storeFloat(V, site::consistent(2)), rows.front().V, rows.back().V);
}

// The row with the best value of `better`: the first of the best.
template <class Better>
std::size_t bestIndex(std::span<const ConsistentRow> rows, Better better) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (better(rows[i], rows[best])) best = i;
  return best;
}

bool climbsMore(const ConsistentRow& a, const ConsistentRow& b) { return a.RC > b.RC; }
bool sinksLess(const ConsistentRow& a, const ConsistentRow& b) { return a.Sink < b.Sink; }
bool glidesFarther(const ConsistentRow& a, const ConsistentRow& b) { return a.LD > b.LD; }

// The row at `V`, unless the best table row beats it (the optimum found then lies
// within the rounding of that row's values).
template <class Better>
ConsistentRow optimumRow(float V, std::span<const ConsistentRow> rows, Better better, const InputParameters& in,
                         const OutputParameters& out) {
  const ConsistentRow& grid = rows[bestIndex(rows, better)];
  const ConsistentRow atOptimum = consistentRowAt(V, in, out);
  return better(grid, atOptimum) ? grid : atOptimum;
}

// The largest climb rate on [lo, hi]: Brent's search (golden-section steps, and
// parabolic steps through the three best points where they behave), as his "localmin".
long double largestClimbSpeed(long double a, long double b, const OutputParameters& out) {
  constexpr long double kGoldenStep = 0.3819660112501051517954131656343618822L;  // (3 - sqrt 5) / 2
  // Searched as a minimum of the climb rate's negative.
  const auto f = [&](long double V) { return -climbAt(V, out); };
  long double x = a + kGoldenStep * (b - a);
  long double w = x;
  long double v = x;
  long double fx = f(x);
  long double fw = fx;
  long double fv = fx;
  long double d = 0;
  long double e = 0;
  for (int step = 0; step < kMaxSearchSteps; ++step) {
    const long double m = (a + b) / 2;
    const long double tol = std::fabs(x) * 0x1p-30L + 0x1p-60L;
    if (std::fabs(x - m) <= 2 * tol - (b - a) / 2) break;
    long double p = 0;
    long double q = 0;
    if (std::fabs(e) > tol) {
      const long double r = (x - w) * (fx - fv);
      q = (x - v) * (fx - fw);
      p = (x - v) * q - (x - w) * r;
      q = 2 * (q - r);
      if (q > 0) p = -p;
      else q = -q;
    }
    if (std::fabs(e) > tol && std::fabs(p) < std::fabs(q * e / 2) && p > q * (a - x) && p < q * (b - x)) {
      e = d;
      d = p / q;  // the parabola's vertex
      const long double u = x + d;
      if (u - a < 2 * tol || b - u < 2 * tol) d = x < m ? tol : -tol;
    } else {
      e = (x < m ? b : a) - x;
      d = kGoldenStep * e;
    }
    const long double u = x + (std::fabs(d) >= tol ? d : d > 0 ? tol : -tol);
    const long double fu = f(u);
    if (fu <= fx) {
      (u < x ? b : a) = x;
      v = w;
      fv = fw;
      w = x;
      fw = fx;
      x = u;
      fx = fu;
    } else {
      (u < x ? a : b) = u;
      if (fu <= fw || w == x) {
        v = w;
        fv = fw;
        w = u;
        fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u;
        fv = fu;
      }
    }
  }
  return x;
}

// The root of the climb rate between lo (climbing) and hi (not): regula falsi with the
// Illinois rule, which halves the value kept at an end that stays put.
long double zeroClimbBetween(long double lo, long double hi, const OutputParameters& out) {
  long double fLo = climbAt(lo, out);
  long double fHi = climbAt(hi, out);
  if (!(fLo > 0)) return lo;
  if (fHi > 0) return hi;
  long double x = lo;
  int side = 0;
  for (int step = 0; step < kMaxSearchSteps && !narrowEnough(lo, hi); ++step) {
    x = (lo * fHi - hi * fLo) / (fHi - fLo);  // fLo > 0 >= fHi: the divisor is below zero
    const long double fx = climbAt(x, out);
    if (fx > 0) {
      lo = x;
      fLo = fx;
      if (side == 1) fHi /= 2;
      side = 1;
    } else if (fx < 0) {
      hi = x;
      fHi = fx;
      if (side == -1) fLo /= 2;
      side = -1;
    } else {
      return x;
    }
  }
  return x;
}

}  // namespace

ConsistentRow consistentRow(const SweepRow& row, const InputParameters& in, const OutputParameters& out) {
  using site::consistent;
  ConsistentRow c;
  c.V = row.V;
  c.Sink = storeFloat(wide(row.Sink) * 60.0L, consistent(1));
  if (isPowered(in)) {
    c.RC = storeFloat(wide(out.RCstar) * wide(row.Eta) - wide(c.Sink), consistent(2));
  } else {
    // MPH to FT per second is 5280 / 3600.
    const FailureSite at = consistent(3);
    c.LD = storeFloat(checkedDiv(wide(row.V) * 5280.0L, wide(row.Sink) * 3600.0L, at), at);
  }
  return c;
}

ConsistentRow consistentRowAt(float V, const InputParameters& in, const OutputParameters& out) {
  return consistentRow(sweepRowAt(V, in, out), in, out);
}

ConsistentRow bestClimb(std::span<const ConsistentRow> rows, const InputParameters& in, const OutputParameters& out) {
  const std::size_t best = bestIndex(rows, climbsMore);
  const long double lo = wide(rows[best == 0 ? 0 : best - 1].V);
  const long double hi = wide(rows[std::min(best + 1, rows.size() - 1)].V);
  if (!(lo < hi)) return rows[best];
  // The best at an end of the table, falling away from it: that end is the optimum.
  const long double nudge = (hi - lo) * 0x1p-20L;
  if (best == 0 && climbAt(lo + nudge, out) < climbAt(lo, out)) return rows[best];
  if (best + 1 == rows.size() && climbAt(hi - nudge, out) < climbAt(hi, out)) return rows[best];
  return optimumRow(speedWithin(largestClimbSpeed(lo, hi, out), rows), rows, climbsMore, in, out);
}

ConsistentRow leastSink(std::span<const ConsistentRow> rows, const InputParameters& in, const OutputParameters& out) {
  return optimumRow(speedWithin(wide(out.Vmins), rows), rows, sinksLess, in, out);
}

ConsistentRow bestGlide(std::span<const ConsistentRow> rows, const InputParameters& in, const OutputParameters& out) {
  constexpr long double kFourthRootOf3 = 1.3160740129524924608010509220153563L;
  return optimumRow(speedWithin(wide(out.Vmins) * kFourthRootOf3, rows), rows, glidesFarther, in, out);
}

std::optional<float> zeroClimbSpeed(std::span<const ConsistentRow> rows, const InputParameters&,
                                    const OutputParameters& out) {
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const ConsistentRow& a = rows[i - 1];
    const ConsistentRow& b = rows[i];
    if (!(a.RC > 0.0f)) return std::nullopt;
    if (b.RC > 0.0f) continue;
    const FailureSite at = site::consistent(4);
    return std::clamp(storeFloat(zeroClimbBetween(wide(a.V), wide(b.V), out), at), a.V, b.V);
  }
  return std::nullopt;
}

}  // namespace korvane
