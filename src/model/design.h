// model: the design calculations.
#pragma once

#include "base/parameters.h"

namespace korvane {

// Fills every field of `out` but FP and WV2 from the design parameters, in 26 steps.
// Each step is one formula: its operands (stored floats and single-precision
// constants) are widened exactly, it is evaluated in Extended and rounded once to
// float when stored; later steps read the stored value. A failing step raises its
// failure with site::design(step) and no later step runs.
void computeDesign(const InputParameters& in, OutputParameters& out);

}  // namespace korvane
