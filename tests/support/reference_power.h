// The power operation as it was first written, on the library calls nearbyint and
// ldexp: the reference that every faster form of `power` must match bit for bit,
// failures (code and site) included. Used by the model's tests and the model's fuzz
// target, with the outcome of a call that they compare; nothing in src/ uses it.
#pragma once

#include <cmath>
#include <cstring>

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

// What one call of a power operation gives: the result's 80 bits (so that -0 and +0
// differ), or the failure's code and site. The faster form is held to the reference by
// comparing these.
struct PowerOutcome {
  bool failed = false;
  FailureCode code{};
  FailureSite site{};
  unsigned char bits[10] = {};
  bool operator==(const PowerOutcome& o) const {
    return failed == o.failed && code == o.code && site == o.site && std::memcmp(bits, o.bits, sizeof bits) == 0;
  }
};

template <class Power>
PowerOutcome powerOutcome(Power&& p, long double x, long double y, FailureSite at) {
  PowerOutcome o;
  try {
    const long double r = p(x, y, at);
    std::memcpy(o.bits, &r, sizeof o.bits);
  } catch (const Failure& f) {
    o.failed = true;
    o.code = f.code;
    o.site = f.site;
  }
  return o;
}

}  // namespace korvane::test
