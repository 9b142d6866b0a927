#include "model/sweep.h"

#include "base/failure_sites.h"
#include "model/checked.h"
#include "model/power.h"

namespace korvane {

namespace {

using site::sweep;

// The air density ratio alone takes its constants in double precision; its exponent
// is the float nearest to 4.265, widened.
constexpr double kSeaLevel = 1.0;
constexpr double kZeroDensityAltitude = 145800.0;
constexpr double kDensityExponent = 4.264999866485595703125;
static_assert(kDensityExponent == static_cast<double>(4.265f));

constexpr float kOneThird = 1.0f / 3.0f;
static_assert(wide(kOneThird) == 0.3333333432674407958984375L);

// Steps 12-14: the sink rate at V.
void computeSink(SweepState& s, const OutputParameters& out) {
  s.Xs = storeFloat(checkedDiv(wide(s.V), wide(out.Vmins), sweep(12)), sweep(12));
  {
    const FailureSite at = sweep(13);
    const long double numerator = power(wide(s.Xs), wide(4.0f), at) * wide(0.25f) + wide(0.75f);
    s.SinkRatio = storeFloat(checkedDiv(numerator, wide(s.Xs), at), at);
  }
  s.Sink = storeFloat(wide(s.SinkRatio) * wide(out.RSmin), sweep(14));
}

// Steps 15-17: the propeller efficiency at V (1.0 for a glider; Sp is computed anyway).
void computeEta(SweepState& s, const InputParameters& in, const OutputParameters& out) {
  s.Xp = storeFloat(checkedDiv(wide(s.V), wide(out.Vprop), sweep(15)), sweep(15));
  {
    const FailureSite at = sweep(16);
    const long double radicand = power(wide(s.Xp), wide(3.0f), at) * wide(0.2327f) + wide(1.0f);
    s.Sp = storeFloat(checkedSqrt(radicand, at), at);
  }
  if (isPowered(in)) {
    const FailureSite at = sweep(17);
    const long double upper = power(wide(1.0f) + wide(s.Sp), wide(kOneThird), at);
    const long double lower = power(wide(s.Sp) + wide(-1.0f), wide(kOneThird), at);
    s.Eta = storeFloat((((upper - lower) * wide(0.92264f)) * wide(s.Xp)) * wide(0.85f), at);
  } else {
    s.Eta = 1.0f;
  }
}

// Steps 11-19: one row.
void computeRow(SweepState& s, const InputParameters& in, const OutputParameters& out) {
  ++s.rowsComputed;
  s.RCprev = s.RC;
  computeSink(s, out);
  computeEta(s, in, out);
  s.RC = storeFloat(wide(out.RCstar) * wide(s.Eta) - wide(s.Sink), sweep(18));
  if (s.RC > s.RCmax) s.RCmax = s.RC;
}

// Step 21: one secant step towards the speed at which RC reaches zero, taking the
// distance to the row before to be Vstep.
void interpolate(SweepState& s, const OutputParameters& out) {
  const FailureSite at = sweep(21);
  s.refining = 1.0f;
  const long double speedPerRate = checkedDiv(wide(out.Vstep), wide(s.RC) - wide(s.RCprev), at);
  s.V = storeFloat(wide(s.V) - speedPerRate * wide(s.RC), at);
}

// Step 25: up by Vstep, and on up to the first speed not below Vs1. False when an
// addition no longer changes V and Vs1 can never be reached.
bool stepSpeed(SweepState& s, const InputParameters& in, const OutputParameters& out) {
  do {
    const float before = s.V;
    s.V = storeFloat(wide(s.V) + wide(out.Vstep), sweep(25));
    if (s.V == before && s.V < in.Vs1) return false;
  } while (s.V < in.Vs1);
  return true;
}

// Steps 23-24 after a printed row: true when the sweep ends with it. The first printed
// row always goes on (V restarts from 0), even when the search has begun.
bool endsWithPrintedRow(SweepState& s) {
  if (s.firstRow == 1.0f) {
    s.firstRow = 0.0f;
    s.V = 0.0f;
    return false;
  }
  return s.refining == 1.0f;
}

// Steps 26-27, at the speed of the last printed row.
void computeFiguresOfMerit(const SweepState& s, const InputParameters& in, OutputParameters& out) {
  out.WV2 = storeFloat((wide(in.W) * wide(s.V)) * wide(s.V), sweep(26));
  const FailureSite at = sweep(27);
  const long double margin = wide(1.0f) - checkedDiv(wide(out.Vso), wide(s.V), at);
  const long double perPower = checkedDiv(margin, wide(33000.0f) * wide(in.BHP), at);
  out.FP = storeFloat((perPower * wide(s.RCmax)) * wide(in.Wu), at);
}

// Steps 11-22: rows, with the search, until one is printable; false at the bound.
bool computePrintableRow(SweepState& s, const InputParameters& in, const OutputParameters& out) {
  for (;;) {
    if (s.rowsComputed == kMaxSweepRows) return false;
    computeRow(s, in, out);
    if (s.RC > 0.0f) break;
    interpolate(s, out);
  }
  const long double re = ((wide(s.Sigma) * wide(s.V)) * wide(out.C)) * wide(9324.0f);
  s.Re = storeFloat(re, sweep(22));
  return true;
}

SweepEvent stop(SweepState& s, SweepStop why) {
  s.phase = SweepPhase::Unfinished;
  s.stop = why;
  return SweepEvent::Unfinished;
}

}  // namespace

SweepState startSweep(const InputParameters& in) {
  SweepState s;
  s.firstRow = 1.0f;
  s.refining = 0.0f;
  const long double base = static_cast<long double>(kSeaLevel) -
                           wide(in.ALT) / static_cast<long double>(kZeroDensityAltitude);
  s.Sigma = storeFloat(power(base, static_cast<long double>(kDensityExponent), sweep(9)), sweep(9));
  s.RCmax = 0.0f;
  s.V = in.Vs1;
  s.RC = 0.0f;
  return s;
}

SweepEvent nextSweepRow(SweepState& s, const InputParameters& in, OutputParameters& out,
                        SweepRow& row) {
  if (s.phase == SweepPhase::AfterRow) {
    if (endsWithPrintedRow(s)) {
      computeFiguresOfMerit(s, in, out);
      s.phase = SweepPhase::End;
      return SweepEvent::End;
    }
    if (!stepSpeed(s, in, out)) return stop(s, SweepStop::StepTooSmall);
    s.phase = SweepPhase::Rows;
  }
  if (s.phase == SweepPhase::End) return SweepEvent::End;
  if (s.phase == SweepPhase::Unfinished) return SweepEvent::Unfinished;
  if (!computePrintableRow(s, in, out)) return stop(s, SweepStop::RowBound);
  row = {s.V, s.RC, s.Eta, s.Sink, s.Re};
  s.phase = SweepPhase::AfterRow;
  return SweepEvent::Row;
}

SweepRow sweepRowAt(float V, const InputParameters& in, const OutputParameters& out) {
  SweepState s;
  s.V = V;
  computeSink(s, out);
  computeEta(s, in, out);
  s.RC = storeFloat(wide(out.RCstar) * wide(s.Eta) - wide(s.Sink), sweep(18));
  return {s.V, s.RC, s.Eta, s.Sink, 0.0f};
}

}  // namespace korvane
