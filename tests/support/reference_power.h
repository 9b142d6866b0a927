// The power operation as it was first written, on the library calls nearbyint and
// ldexp: the reference that every faster form of `power` must match bit for bit,
// failures (code and site) included. Used by the model's tests and the model's fuzz
// target; nothing in src/ uses it.
#pragma once

#include <cmath>

#include "base/failure.h"

namespace korvane::test {

namespace reference {

constexpr long double kLn2 = 0.693147180559945309417232121458176568L;

inline bool isWhole(long double y) { return std::fabs(y) < 0x1p64L && y == std::trunc(y); }

inline bool isOdd(long double wholeY) { return std::fmod(std::fabs(wholeY), 2.0L) == 1.0L; }

inline long double exp2Split(long double z) {
  const long double n = std::nearbyint(z);
  const long double f = z - n;
  long double r = 1.0L + std::expm1(std::fabs(f) * kLn2);
  if (f < 0) r = 1.0L / r;
  return std::ldexp(r, static_cast<int>(n));
}

inline long double positivePower(long double x, long double y, FailureSite at) {
  const long double z = y * std::log2(x);
  if (!(std::fabs(z) < 32767.5L)) {
    if (z < 0) return 0.0L;
    raiseFailure(FailureCode::Overflow, at);
  }
  return exp2Split(z);
}

}  // namespace reference

inline long double referencePower(long double x, long double y, FailureSite at) {
  if (y == 0) return 1.0L;
  if (x == 0) {
    if (y < 0) raiseFailure(FailureCode::IllegalFunctionCall, at);
    return 0.0L;
  }
  if (x < 0) {
    if (!reference::isWhole(y)) raiseFailure(FailureCode::IllegalFunctionCall, at);
    const long double r = reference::positivePower(-x, y, at);
    return reference::isOdd(y) ? -r : r;
  }
  return reference::positivePower(x, y, at);
}

}  // namespace korvane::test
