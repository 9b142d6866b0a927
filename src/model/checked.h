// model: checked extended-precision arithmetic and the store to single precision.
//
// Every formula of the model is evaluated in long double (a 64-bit significand, round
// to nearest) with its operands widened exactly, and rounded once, to float, when its
// value is stored. The operations that can fail are checked here, before or after the
// operation, instead of by floating-point traps, so that no infinity and no NaN ever
// reaches a stored value:
//   square root of a negative value          -> Illegal function call
//   zero divided by zero (invalid operation) -> Overflow
//   non-zero divided by zero                 -> Division by zero
//   a stored value beyond the float range    -> Overflow (also an infinity or a NaN
//                                               that reached the store)
// Underflow is silent: a value too small for a float is stored as a denormal or zero.
// Calls: raiseFailure.
#pragma once

#include <cfloat>
#include <cmath>

#include "base/failure.h"

namespace korvane {

// The digits of every result depend on the 64-bit significand; a port to a processor
// whose long double differs must not silently compute other numbers.
static_assert(LDBL_MANT_DIG == 64, "the model needs a long double with a 64-bit significand");

// A stored value or a single-precision constant as an operand: widening is exact.
constexpr long double wide(float value) { return value; }

inline long double checkedDiv(long double dividend, long double divisor, FailureSite at) {
  if (divisor == 0) {
    const bool invalid = dividend == 0 || std::isnan(dividend);
    raiseFailure(invalid ? FailureCode::Overflow : FailureCode::DivisionByZero, at);
  }
  return dividend / divisor;
}

inline long double checkedSqrt(long double value, FailureSite at) {
  if (value < 0) raiseFailure(FailureCode::IllegalFunctionCall, at);
  return std::sqrt(value);
}

// The one rounding of a formula's value: to the nearest float, ties to even.
inline float storeFloat(long double value, FailureSite at) {
  const float stored = static_cast<float>(value);
  if (!std::isfinite(stored)) raiseFailure(FailureCode::Overflow, at);
  return stored;
}

}  // namespace korvane
