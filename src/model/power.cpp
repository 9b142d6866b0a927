#include "model/power.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "model/checked.h"

namespace korvane {

namespace {

constexpr long double kLn2 = 0.693147180559945309417232121458176568L;

// 1.5 x 2^63. For |z| < 2^62 the sum z + kWholeShift lies in [2^63, 2^64), where the
// spacing of long doubles is exactly 1, so the addition itself rounds z to a whole
// number (to nearest, ties to even, as nearbyint does in the default rounding mode),
// and the sum's 64-bit significand is that whole number plus 0xC000000000000000.
constexpr long double kWholeShift = 0x1.8p63L;
constexpr std::uint64_t kWholeShiftSignificand = 0xC000000000000000ULL;

constexpr int kExponentBias = 16383;
constexpr int kMinNormalExponent = -16382;
constexpr int kMaxExponent = 16383;
// For n below this, even sqrt(2) x 2^n is under half the smallest denormal (2^-16446),
// so the product rounds to 0.
constexpr int kZeroBelow = -16447;
// A scale below the normal range is done as two products: by 2^(n + kStepUp), which
// keeps the value normal and exact, then by 2^-kStepUp, the one rounding.
constexpr int kStepUp = 128;

// The bits are read and built in the x87 extended format: the 64-bit significand with
// its leading bit, then the sign and the 15-bit exponent biased by 16383, little-endian.
static_assert(LDBL_MAX_EXP == kMaxExponent + 1 && LDBL_MIN_EXP == kMinNormalExponent + 1,
              "the x87 extended exponent range");
static_assert(std::endian::native == std::endian::little, "the x87 extended layout in memory");

bool isWhole(long double y) { return std::fabs(y) < 0x1p64L && y == std::trunc(y); }

bool isOdd(long double wholeY) { return std::fmod(std::fabs(wholeY), 2.0L) == 1.0L; }

// The 64-bit significand of a long double (its explicit leading bit included).
std::uint64_t significandOf(long double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// 2^n exactly, for kMinNormalExponent <= n <= kMaxExponent.
long double twoTo(int n) {
  unsigned char bytes[sizeof(long double)] = {};
  const std::uint64_t significand = 1ULL << 63;
  const auto biased = static_cast<std::uint16_t>(n + kExponentBias);
  std::memcpy(bytes, &significand, sizeof significand);
  std::memcpy(bytes + sizeof significand, &biased, sizeof biased);
  long double value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// r x 2^n for 2^-1/2 <= r <= 2^1/2 and |n| < 32768, rounded once, as ldexp gives it:
// every product by a power of two is exact unless it is the last one, which rounds to
// a denormal, to 0 or to an infinity.
long double scaleByTwoTo(long double r, int n) {
  if (n > kMaxExponent) return (r * twoTo(kMaxExponent)) * twoTo(std::min(n - kMaxExponent, kMaxExponent));
  if (n >= kMinNormalExponent) return r * twoTo(n);
  if (n < kZeroBelow) return 0.0L;
  return (r * twoTo(n + kStepUp)) * twoTo(-kStepUp);
}

// 2^z for a positive base's z = y * log2(x), |z| < 32767.5, split into a whole part n
// and a fraction f with |f| <= 1/2: 2^|f| is formed as 1 + (2^|f| - 1), which keeps
// the fraction's digits, and inverted for a negative f.
long double exp2Split(long double z) {
  const long double shifted = z + kWholeShift;
  const long double n = shifted - kWholeShift;  // z to nearest, ties to even; exact
  const long double f = z - n;                  // exact
  long double r = 1.0L + std::expm1(std::fabs(f) * kLn2);
  if (f < 0) r = 1.0L / r;
  const auto wholeN = static_cast<std::int64_t>(significandOf(shifted) - kWholeShiftSignificand);
  return scaleByTwoTo(r, static_cast<int>(wholeN));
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
  const bool negativeBase = x < 0;
  if (negativeBase && !isWhole(y)) raiseFailure(FailureCode::IllegalFunctionCall, at);
  const long double r = positivePower(std::fabs(x), y, at);
  return negativeBase && isOdd(y) ? -r : r;
}

}  // namespace korvane
