// model: checked extended-precision arithmetic and the store to single precision.
//
// Every formula of the model is evaluated in Extended (model/extended.h: a 64-bit
// significand, round to nearest) with its operands widened exactly, and rounded once,
// to float, when its value is stored. The operations that can fail are checked here,
// before or after the operation, instead of by floating-point traps, so that no
// infinity and no NaN ever reaches a stored value:
//   square root of a negative value          -> Illegal function call
//   zero divided by zero (invalid operation) -> Overflow
//   non-zero divided by zero                 -> Division by zero
//   a stored value beyond the float range    -> Overflow (also an infinity or a NaN
//                                               that reached the store)
// Underflow is silent: a value too small for a float is stored as a denormal or zero.
#pragma once

#include <cmath>

#include "base/failure.h"
#include "model/extended.h"

namespace korvane {

// Each is a test and one operation, inlined into every formula even where link-time
// optimisation would rather call it (the call costs more than the operation).
[[gnu::always_inline]] inline Extended checkedDiv(Extended dividend, Extended divisor, FailureSite at) {
  const Extended zero{};
  if (divisor == zero) {
    const bool invalid = dividend == zero || isNanOf(dividend);
    raiseFailure(invalid ? FailureCode::Overflow : FailureCode::DivisionByZero, at);
  }
  return dividend / divisor;
}

[[gnu::always_inline]] inline Extended checkedSqrt(Extended value, FailureSite at) {
  if (value < Extended{}) raiseFailure(FailureCode::IllegalFunctionCall, at);
  return sqrtOf(value);
}

// The one rounding of a formula's value: to the nearest float, ties to even.
[[gnu::always_inline]] inline float storeFloat(Extended value, FailureSite at) {
  const float stored = toFloat(value);
  if (!std::isfinite(stored)) raiseFailure(FailureCode::Overflow, at);
  return stored;
}

}  // namespace korvane
