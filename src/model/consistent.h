// model: the sink and climb table in consistent units.
//
// The sweep's climb rate subtracts the sink rate, held in FT per second, from the
// climb rate RCstar x Eta, held in FT per minute, as the calculator always has. The
// consistent table takes the same rows (the same stored V, Eta and Sink) and puts the
// sink in FT per minute before subtracting it, so that its climb rate runs out where
// the power available meets the power required. For a glider it gives the speed polar:
// the sink in FT per minute and the glide ratio. Calls: the checked arithmetic only.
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

// The airspeed where the consistent climb rate falls to zero: the straight line
// between the first row whose climb rate is not above zero and the row before it,
// which climbs. Nothing when the first row does not climb or no row stops climbing.
std::optional<float> zeroClimbSpeed(std::span<const ConsistentRow> rows);

}  // namespace korvane
