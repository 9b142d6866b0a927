// model: Extended, the type every formula of the model is evaluated in.
//
// The number model asks for the extended format: a 64-bit significand, a 15-bit
// exponent, round to nearest with ties to even. Where the processor's long double is
// that format (the x87 unit of x86-64), Extended is long double, fast; everywhere
// else, or when the build defines KORVANE_PORTABLE_EXTENDED (CMake option of the same
// name), it is SoftExtended (model/soft_extended.h), the same format in portable code,
// bit for bit the same results. The model is written once, over Extended and the few
// operations below, so that both give the same digits.
#pragma once

#include <cfloat>
#include <cstdint>

#include "model/soft_extended.h"

#if !defined(KORVANE_PORTABLE_EXTENDED) && !(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384)
#define KORVANE_PORTABLE_EXTENDED 1
#endif

#if !defined(KORVANE_PORTABLE_EXTENDED)
#include <cmath>
#endif

namespace korvane {

#if defined(KORVANE_PORTABLE_EXTENDED)

using Extended = SoftExtended;
constexpr bool kExtendedIsPortable = true;

inline Extended wideDouble(double value) { return Extended(value); }
inline Extended extendedOf(int value) { return Extended(value); }
inline Extended sqrtOf(Extended x) { return softSqrt(x); }
inline Extended absOf(Extended x) { return softAbs(x); }
inline bool isNanOf(Extended x) { return softIsNan(x); }
inline float toFloat(Extended x) { return softToFloat(x); }
inline double toDouble(Extended x) { return softToDouble(x); }
inline Extended scaleByTwo(Extended x, int n) { return softScale(x, n); }
inline Extended nearestWhole(Extended x) { return softNearestWhole(x); }
inline std::int64_t wholeValue(Extended x) { return softWholeValue(x); }
inline bool isWholeBelow2To64(Extended x) { return softIsWholeBelow2To64(x); }
inline bool isOddWhole(Extended x) { return softIsOddWhole(x); }
inline int binaryExponent(Extended x) { return softBinaryExponent(x); }
inline Extended extendedFromParts(bool negative, int exponent, std::uint64_t significand) {
  return softFromParts(negative, exponent, significand);
}

#else

using Extended = long double;
constexpr bool kExtendedIsPortable = false;

inline Extended wideDouble(double value) { return value; }
inline Extended extendedOf(int value) { return value; }
inline Extended sqrtOf(Extended x) { return std::sqrt(x); }
inline Extended absOf(Extended x) { return std::fabs(x); }
inline bool isNanOf(Extended x) { return std::isnan(x); }
inline float toFloat(Extended x) { return static_cast<float>(x); }
inline double toDouble(Extended x) { return static_cast<double>(x); }
inline Extended scaleByTwo(Extended x, int n) { return std::ldexp(x, n); }
inline Extended nearestWhole(Extended x) { return std::nearbyint(x); }
inline std::int64_t wholeValue(Extended x) { return static_cast<std::int64_t>(x); }
inline bool isWholeBelow2To64(Extended x) { return std::fabs(x) < 0x1p64L && x == std::trunc(x); }
inline bool isOddWhole(Extended x) { return std::fmod(std::fabs(x), 2.0L) == 1.0L; }
inline int binaryExponent(Extended x) { return std::ilogb(x); }
inline Extended extendedFromParts(bool negative, int exponent, std::uint64_t significand) {
  const Extended magnitude = std::ldexp(static_cast<Extended>(significand), exponent - 63);
  return negative ? -magnitude : magnitude;
}

#endif

// A stored value or a single-precision constant as an operand: widening is exact.
inline Extended wide(float value) { return Extended(value); }

}  // namespace korvane
