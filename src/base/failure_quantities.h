// base: the quantity each failure site of the model computes.
//
// A failure report names its site as numbers; a front end that explains a failure to
// a person (the study commands, the dialogue's line on standard error) names the
// quantity being computed there instead, from this one table: the symbol the report
// shows (or the model's own name of an intermediate value) and what it is. Pure data
// and one lookup; calls nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/failure.h"

namespace korvane {

struct FailureQuantity {
  FailureSite site;
  std::string_view symbol;
  std::string_view description;
};

inline constexpr FailureQuantity kFailureQuantities[] = {
    {{0x0021, 1}, "Vstep", "airspeed step of the table"},
    {{0x0021, 2}, "W/S", "wing loading"},
    {{0x0021, 3}, "Vso", "stall speed with flaps"},
    {{0x0021, 4}, "S", "wing area"},
    {{0x0021, 5}, "AR", "aspect ratio"},
    {{0x0021, 6}, "C", "chord"},
    {{0x0021, 7}, "Be", "effective span"},
    {{0x0021, 8}, "eAR", "effective aspect ratio"},
    {{0x0021, 9}, "CE", "effective chord"},
    {{0x0021, 10}, "W/BE", "effective span loading"},
    {{0x0021, 11}, "Ad", "drag area"},
    {{0x0021, 12}, "CDO", "zero-lift drag coefficient"},
    {{0x0021, 13}, "sqrtAd", "square root of the drag area"},
    {{0x0021, 14}, "root4Ad", "fourth root of the drag area"},
    {{0x0021, 15}, "Vmins", "speed of minimum sink"},
    {{0x0021, 16}, "THPm", "minimum power for level flight"},
    {{0x0021, 17}, "RSmin", "minimum sink rate"},
    {{0x0021, 18}, "LDmax", "maximum lift-to-drag ratio"},
    {{0x0021, 19}, "Dmin", "minimum drag"},
    {{0x0021, 20}, "CLmins", "lift coefficient at minimum sink"},
    {{0x0021, 21}, "RCstar", "maximum ideal climb rate"},
    {{0x0021, 22}, "DpFT", "propeller diameter in feet"},
    {{0x0021, 23}, "Vtip", "propeller tip speed"},
    {{0x0021, 24}, "MP", "propeller tip Mach number"},
    {{0x0021, 25}, "Vprop", "reference propeller airspeed"},
    {{0x0021, 26}, "Ts", "ideal static thrust"},
    {{0x0022, 9}, "Sigma", "air density ratio at the altitude"},
    {{0x0022, 12}, "Xs", "airspeed over the speed of minimum sink"},
    {{0x0022, 13}, "SinkRatio", "sink rate in units of the minimum sink rate"},
    {{0x0022, 14}, "Sink", "sink rate of a table row"},
    {{0x0022, 15}, "Xp", "airspeed over the reference propeller airspeed"},
    {{0x0022, 16}, "Sp", "root term of the propeller efficiency"},
    {{0x0022, 17}, "Eta", "propeller efficiency of a table row"},
    {{0x0022, 18}, "RC", "rate of climb of a table row"},
    {{0x0022, 21}, "V", "airspeed of the interpolated row"},
    {{0x0022, 22}, "Re", "Reynolds number of a table row"},
    {{0x0022, 25}, "V", "airspeed of the next row"},
    {{0x0022, 26}, "WV2", "kinetic energy parameter"},
    {{0x0022, 27}, "FP", "performance rating parameter"},
    {{0x0023, 1}, "Sinkc", "sink rate in FT per minute"},
    {{0x0023, 2}, "RCc", "consistent rate of climb"},
    {{0x0023, 3}, "LDc", "glide ratio"},
    {{0x0023, 4}, "V@RCc0", "airspeed where the consistent climb rate runs out"},
};

// The quantity computed at `site`, or nothing (a site outside the model).
constexpr const FailureQuantity* failureQuantity(FailureSite site) {
  for (const FailureQuantity& q : kFailureQuantities)
    if (q.site == site) return &q;
  return nullptr;
}

}  // namespace korvane
