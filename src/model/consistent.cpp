#include "model/consistent.h"

#include <algorithm>

#include "base/failure_sites.h"
#include "model/checked.h"
#include "model/power.h"

namespace korvane {

namespace {

constexpr float kOneThird = 1.0f / 3.0f;

// The consistent climb rate at V, the formulas of a sweep row and of consistentRow in
// one Extended expression with no store between them: smooth enough in V that a
// search can place its optimum and its root to well below a float's step. The whole
// powers Xs^4 and Xp^3 are products here (power takes them through logarithms, to the
// same value within the last bits of an Extended); the thirds are power's own.
Extended climbAt(Extended V, const OutputParameters& out) {
  const FailureSite at = site::consistent(2);
  const Extended Xs = checkedDiv(V, wide(out.Vmins), at);
  const Extended Xs2 = Xs * Xs;
  const Extended sinkRatio = checkedDiv(Xs2 * Xs2 * wide(0.25f) + wide(0.75f), Xs, at);
  const Extended sink = sinkRatio * wide(out.RSmin) * wide(60.0f);
  const Extended Xp = checkedDiv(V, wide(out.Vprop), at);
  const Extended Sp = checkedSqrt(Xp * Xp * Xp * wide(0.2327f) + wide(1.0f), at);
  const Extended lift = power(wide(1.0f) + Sp, wide(kOneThird), at) - power(Sp + wide(-1.0f), wide(kOneThird), at);
  const Extended eta = lift * wide(0.92264f) * Xp * wide(0.85f);
  return wide(out.RCstar) * eta - sink;
}

// A search ends when its interval is below 1/16 of a float's step at that speed.
bool narrowEnough(Extended lo, Extended hi) { return hi - lo <= std::max(hi, -lo) * wide(0x1p-28f); }
constexpr int kMaxSearchSteps = 200;

// The speed a search found, as the float in the table's range of airspeeds.
float speedWithin(Extended V, std::span<const ConsistentRow> rows) {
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
Extended largestClimbSpeed(Extended a, Extended b, const OutputParameters& out) {
  const Extended kGoldenStep = extendedFromParts(false, -2, 0xC3910C8D016B07D4ULL);  // (3 - sqrt 5) / 2
  const Extended zero{};
  const Extended two = extendedOf(2);
  // Searched as a minimum of the climb rate's negative.
  const auto f = [&](Extended V) { return -climbAt(V, out); };
  Extended x = a + kGoldenStep * (b - a);
  Extended w = x;
  Extended v = x;
  Extended fx = f(x);
  Extended fw = fx;
  Extended fv = fx;
  Extended d = zero;
  Extended e = zero;
  for (int step = 0; step < kMaxSearchSteps; ++step) {
    const Extended m = (a + b) / two;
    const Extended tol = absOf(x) * wide(0x1p-30f) + wide(0x1p-60f);
    if (absOf(x - m) <= two * tol - (b - a) / two) break;
    Extended p = zero;
    Extended q = zero;
    if (absOf(e) > tol) {
      const Extended r = (x - w) * (fx - fv);
      q = (x - v) * (fx - fw);
      p = (x - v) * q - (x - w) * r;
      q = two * (q - r);
      if (q > zero) p = -p;
      else q = -q;
    }
    if (absOf(e) > tol && absOf(p) < absOf(q * e / two) && p > q * (a - x) && p < q * (b - x)) {
      e = d;
      d = p / q;  // the parabola's vertex
      const Extended u = x + d;
      if (u - a < two * tol || b - u < two * tol) d = x < m ? tol : -tol;
    } else {
      e = (x < m ? b : a) - x;
      d = kGoldenStep * e;
    }
    const Extended u = x + (absOf(d) >= tol ? d : d > zero ? tol : -tol);
    const Extended fu = f(u);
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
Extended zeroClimbBetween(Extended lo, Extended hi, const OutputParameters& out) {
  Extended fLo = climbAt(lo, out);
  Extended fHi = climbAt(hi, out);
  const Extended zero{};
  const Extended two = extendedOf(2);
  if (!(fLo > zero)) return lo;
  if (fHi > zero) return hi;
  Extended x = lo;
  int side = 0;
  for (int step = 0; step < kMaxSearchSteps && !narrowEnough(lo, hi); ++step) {
    x = (lo * fHi - hi * fLo) / (fHi - fLo);  // fLo > 0 >= fHi: the divisor is below zero
    const Extended fx = climbAt(x, out);
    if (fx > zero) {
      lo = x;
      fLo = fx;
      if (side == 1) fHi /= two;
      side = 1;
    } else if (fx < zero) {
      hi = x;
      fHi = fx;
      if (side == -1) fLo /= two;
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
  c.Sink = storeFloat(wide(row.Sink) * wide(60.0f), consistent(1));
  if (isPowered(in)) {
    c.RC = storeFloat(wide(out.RCstar) * wide(row.Eta) - wide(c.Sink), consistent(2));
  } else {
    // MPH to FT per second is 5280 / 3600.
    const FailureSite at = consistent(3);
    c.LD = storeFloat(checkedDiv(wide(row.V) * wide(5280.0f), wide(row.Sink) * wide(3600.0f), at), at);
  }
  return c;
}

ConsistentRow consistentRowAt(float V, const InputParameters& in, const OutputParameters& out) {
  return consistentRow(sweepRowAt(V, in, out), in, out);
}

ConsistentRow bestClimb(std::span<const ConsistentRow> rows, const InputParameters& in, const OutputParameters& out) {
  const std::size_t best = bestIndex(rows, climbsMore);
  const Extended lo = wide(rows[best == 0 ? 0 : best - 1].V);
  const Extended hi = wide(rows[std::min(best + 1, rows.size() - 1)].V);
  if (!(lo < hi)) return rows[best];
  // The best at an end of the table, falling away from it: that end is the optimum.
  const Extended nudge = (hi - lo) * wide(0x1p-20f);
  if (best == 0 && climbAt(lo + nudge, out) < climbAt(lo, out)) return rows[best];
  if (best + 1 == rows.size() && climbAt(hi - nudge, out) < climbAt(hi, out)) return rows[best];
  return optimumRow(speedWithin(largestClimbSpeed(lo, hi, out), rows), rows, climbsMore, in, out);
}

ConsistentRow leastSink(std::span<const ConsistentRow> rows, const InputParameters& in, const OutputParameters& out) {
  return optimumRow(speedWithin(wide(out.Vmins), rows), rows, sinksLess, in, out);
}

ConsistentRow bestGlide(std::span<const ConsistentRow> rows, const InputParameters& in, const OutputParameters& out) {
  const Extended kFourthRootOf3 = extendedFromParts(false, 0, 0xA8751CFE5F8B32FBULL);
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
