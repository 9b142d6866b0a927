// model: the design calculations.
#pragma once

#include <optional>

#include "base/parameters.h"

namespace korvane {

// Fills every field of `out` but FP and WV2 from the design parameters, in 26 steps.
// Each step is one formula: its operands (stored floats and single-precision
// constants) are widened exactly, it is evaluated in Extended and rounded once to
// float when stored; later steps read the stored value. A failing step raises its
// failure with site::design(step) and no later step runs.
void computeDesign(const InputParameters& in, OutputParameters& out);

// The CLmax that makes the calculator's wing area (steps 2 and 4, each stored as a
// float) come out as `S` for this Vs1 and W, or, when no float does, the nearest one;
// nothing when the result leaves the float range or is not above zero.
std::optional<float> clmaxForWingArea(float S, float Vs1, float W);

}  // namespace korvane
