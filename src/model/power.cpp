#include "model/power.h"

#include <cmath>

#include "model/checked.h"

namespace korvane {

namespace {

constexpr long double kLn2 = 0.693147180559945309417232121458176568L;

bool isWhole(long double y) { return std::fabs(y) < 0x1p64L && y == std::trunc(y); }

bool isOdd(long double wholeY) { return std::fmod(std::fabs(wholeY), 2.0L) == 1.0L; }

// 2^z for a positive base's z = y * log2(x), split into a whole part n and a fraction
// f with |f| <= 1/2: 2^|f| is formed as 1 + (2^|f| - 1), which keeps the fraction's
// digits, and inverted for a negative f.
long double exp2Split(long double z) {
  const long double n = std::nearbyint(z);  // to nearest, ties to even
  const long double f = z - n;              // exact
  long double r = 1.0L + std::expm1(std::fabs(f) * kLn2);
  if (f < 0) r = 1.0L / r;
  return std::ldexp(r, static_cast<int>(n));
}

long double positivePower(long double x, long double y, FailureSite at) {
  const long double z = y * std::log2(x);
  // Written so that a NaN (an invalid operand) takes the Overflow path too.
  if (!(std::fabs(z) < 32767.5L)) {
    if (z < 0) return 0.0L;
    raiseFailure(FailureCode::Overflow, at);
  }
  return exp2Split(z);
}

}  // namespace

long double power(long double x, long double y, FailureSite at) {
  if (y == 0) return 1.0L;
  if (x == 0) {
    if (y < 0) raiseFailure(FailureCode::IllegalFunctionCall, at);
    return 0.0L;
  }
  if (x < 0) {
    if (!isWhole(y)) raiseFailure(FailureCode::IllegalFunctionCall, at);
    const long double r = positivePower(-x, y, at);
    return isOdd(y) ? -r : r;
  }
  return positivePower(x, y, at);
}

}  // namespace korvane
