// The power operation in its plainest form, over long double with the library calls
// nearbyint and ldexp for the whole part and the scaling, and the model's own log2
// and 2^x - 1: the reference that `power` must match bit for bit, failures (code and
// site) included. Used by the model's tests and the model's fuzz target, with the
// outcome of a call that they compare; nothing in src/ uses it. It needs the native
// build (long double is the model's Extended there).
#pragma once

#include <cmath>
#include <cstring>

#include "base/failure.h"
#include "model/extended_math.h"
#include "model/soft_extended.h"
#include "support/extended_proof.h"

namespace korvane::test {

#if !defined(KORVANE_PORTABLE_EXTENDED)

namespace reference {

inline bool isWhole(long double y) { return std::fabs(y) < 0x1p64L && y == std::trunc(y); }

inline bool isOdd(long double wholeY) { return std::fmod(std::fabs(wholeY), 2.0L) == 1.0L; }

inline long double exp2Split(long double z) {
  const long double n = std::nearbyint(z);
  const long double f = z - n;
  long double r = 1.0L + exp2Minus1(std::fabs(f));
  if (f < 0) r = 1.0L / r;
  return std::ldexp(r, static_cast<int>(n));
}

inline long double positivePower(long double x, long double y, FailureSite at) {
  const long double z = y * log2Of(x);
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

#endif

// What one call of a power operation gives: the result's 80 bits (so that -0 and +0
// differ), or the failure's code and site. Two forms are held to each other by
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

inline void bitsOf(long double r, unsigned char (&bits)[10]) { std::memcpy(bits, &r, sizeof bits); }
inline void bitsOf(SoftExtended r, unsigned char (&bits)[10]) { bitsOf(x87Of(r), bits); }

// The power in the type of its arguments: long double or SoftExtended.
template <class Power, class Value>
PowerOutcome powerOutcome(Power&& p, Value x, Value y, FailureSite at) {
  PowerOutcome o;
  try {
    bitsOf(p(x, y, at), o.bits);
  } catch (const Failure& f) {
    o.failed = true;
    o.code = f.code;
    o.site = f.site;
  }
  return o;
}

}  // namespace korvane::test
