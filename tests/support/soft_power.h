// The model's power, log2 and 2^x - 1 computed in the portable type, beside the native
// ones of the same build: the same source compiled with KORVANE_PORTABLE_EXTENDED into
// a library of its own (korvane_model_soft_power, tests/CMakeLists.txt), whose
// functions are overloads on SoftExtended. The tests and the model's fuzz target hold
// the two to the same bits.
#pragma once

#include "base/failure.h"
#include "model/soft_extended.h"

namespace korvane {

SoftExtended power(SoftExtended x, SoftExtended y, FailureSite at);
SoftExtended log2Of(SoftExtended x);
SoftExtended exp2Minus1(SoftExtended x);

}  // namespace korvane
