// model: the sink and climb table in consistent units.
//
// The sweep's climb rate subtracts the sink rate, held in FT per second, from the
// climb rate RCstar x Eta, held in FT per minute, as the calculator always has. The
// consistent table takes the same rows (the same stored V, Eta and Sink) and puts the
// sink in FT per minute before subtracting it, so that its climb rate runs out where
// the power available meets the power required. For a glider it gives the speed polar:
// the sink in FT per minute and the glide ratio.
//
// The consistent curves are functions of the airspeed, so their optima and the speed
// where the climb runs out are found on the curve itself, not on the table's 10-MPH
// rows: between the table's first and last airspeeds, to single precision, each value
// then computed at that airspeed with the same formulas as a row. Calls: the checked
// arithmetic, power and the sweep's row formulas.
#pragma once

#include <optional>
#include <span>

#include "base/parameters.h"
#include "model/sweep.h"

namespace korvane {

struct ConsistentRow {
  float V = 0;     // airspeed (MPH), the sweep row's
  float Sink = 0;  // sink rate (FT per minute): 60 x the row's sink in FT per second
  float RC = 0;    // powered: RCstar x Eta - Sink (FT per minute); a glider: 0
  float LD = 0;    // a glider: airspeed over sink rate, both in FT per second; powered: 0
};

// The consistent row at a sweep row's airspeed. Each value is one formula, evaluated in
// Extended and stored as a float, with its failure at site::consistent(step).
ConsistentRow consistentRow(const SweepRow& row, const InputParameters& in, const OutputParameters& out);

// The consistent row at any airspeed: the sweep's row formulas there, then the above.
ConsistentRow consistentRowAt(float V, const InputParameters& in, const OutputParameters& out);

// The optima of the consistent curves over the airspeeds of `rows` (the table's
// consistent rows, each airspeed once, in rising order; not empty). Each is the row at
// the optimum's airspeed, or the best of `rows` should rounding leave that one better.
//   bestClimb: powered, the largest climb rate: a golden-section search on the climb
//              formula in Extended, inside the two table steps around the best row
//              (the climb rate, power available less power required, is concave there);
//   leastSink: a glider, the least sink: at Vmins, where the sink ratio
//              (Xs^4 / 4 + 3/4) / Xs is least (Xs = 1);
//   bestGlide: a glider, the best glide ratio V / Sink: at Vmins x 3^(1/4), where
//              Xs / sink ratio = 4 Xs^2 / (Xs^4 + 3) is largest.
// Where the optimum lies outside the table's airspeeds, the nearer end is the optimum.
ConsistentRow bestClimb(std::span<const ConsistentRow> rows, const InputParameters& in, const OutputParameters& out);
ConsistentRow leastSink(std::span<const ConsistentRow> rows, const InputParameters& in, const OutputParameters& out);
ConsistentRow bestGlide(std::span<const ConsistentRow> rows, const InputParameters& in, const OutputParameters& out);

// The airspeed where the consistent climb rate falls to zero, between the first row
// whose climb rate is not above zero and the row before it, which climbs: the root of
// the climb formula there, to single precision. Nothing when the first row does not
// climb or no row stops climbing. `rows` as above.
std::optional<float> zeroClimbSpeed(std::span<const ConsistentRow> rows, const InputParameters& in,
                                    const OutputParameters& out);

}  // namespace korvane
