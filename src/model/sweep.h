// model: the sink and climb sweep, computed one printable row at a time.
//
// The caller prints: it calls startSweep after the table heading, then nextSweepRow
// until it returns End (FP and WV2 are then in OutputParameters) or Unfinished. Each
// call does the steps between two printed rows in their order, so a failure in a
// later row is raised only after the rows before it have been handed out.
#pragma once

#include <cstdint>
#include <string>

#include "base/parameters.h"

namespace korvane {

// The values of one printed row, in the order of the table's columns (a glider's
// table leaves Eta out; it is 1.0 there).
struct SweepRow {
  float V, RC, Eta, Sink, Re;
};

enum class SweepEvent { Row, End, Unfinished };

// Neither the search for the speed at which the climb rate runs out nor the stepping
// up to the stall speed is bounded by the formulas themselves: the climb rate may never
// run out, the search may never meet a positive climb rate, and once V is large
// V + Vstep no longer changes it. A sweep computes at most this many rows, and stops
// the stepping when an addition of Vstep leaves V below Vs1 unchanged; either way it
// stops, Unfinished, without figures of merit.
constexpr int kMaxSweepRows = 4000;

// Why a sweep stopped Unfinished.
enum class SweepStop : std::uint8_t {
  None,
  RowBound,     // kMaxSweepRows rows computed without the end of the table
  StepTooSmall  // V + Vstep == V while V is still below Vs1
};

// Why a sweep stopped, as both front ends word it after "table": "stopped after 4000
// rows: ...", or "stopped: the airspeed is too large for the 10 MPH step to change it"
// with the design's `Vstep`; empty for None.
std::string sweepStopReason(SweepStop stop, float Vstep);

enum class SweepPhase : std::uint8_t {
  Rows,        // computing rows until one is printable
  AfterRow,    // a row has been handed out; its steps 23-25 come next
  End,         // the figures of merit are computed
  Unfinished,  // stopped at the bound
};

// The sweep's own quantities, floats like every stored value; the flags hold 1.0 or 0.0.
struct SweepState {
  float firstRow = 1.0f;
  float refining = 0.0f;
  float Sigma = 0;
  float RCmax = 0;
  float V = 0;
  float RC = 0;
  float RCprev = 0;
  float Xs = 0;
  float SinkRatio = 0;
  float Sink = 0;
  float Xp = 0;
  float Sp = 0;
  float Eta = 0;
  float Re = 0;
  int rowsComputed = 0;  // rows computed so far, printed or not
  SweepStop stop = SweepStop::None;
  SweepPhase phase = SweepPhase::Rows;
};

// The start values: the flags, the air density ratio Sigma, RCmax, V = Vs1 and RC.
// An altitude above 145800 FT raises "Illegal function call" here.
SweepState startSweep(const InputParameters& in);

// Row: `row` holds the next printed row. End: the last row was the final one, FP and
// WV2 are stored in `out`. Unfinished: the sweep stopped (`state.stop` says why);
// nothing more comes.
// Reads the design values of `out` (Vstep, Vmins, RSmin, Vprop, RCstar, C, Vso).
SweepEvent nextSweepRow(SweepState& state, const InputParameters& in, OutputParameters& out,
                        SweepRow& row);

// Steps 12-18 at any airspeed: the V, RC, Eta and Sink that a row of the sweep computes
// at `V` (Re is left 0: it needs the sweep's Sigma). The curves through the rows are
// searched on these formulas between the rows.
SweepRow sweepRowAt(float V, const InputParameters& in, const OutputParameters& out);

}  // namespace korvane
