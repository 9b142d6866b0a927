// The portable extended type against the x87 unit of this machine: random operands in
// the forms that reach the hard cases of every operation (ties, denormal results and
// operands, cancellation, the ends of the range, zeros of either sign, infinities,
// quiet NaNs), each operation done both ways and compared bit for bit. Used by the
// model's tests (a sample) and by bench/extended_proof (the long run). x86-64 only:
// it reads the x87 format's bytes.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "model/soft_extended.h"

static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384, "the proof needs the x87 extended format");

namespace korvane::test {

inline SoftExtended softOf(long double x) {
  unsigned char bytes[sizeof x] = {};
  std::memcpy(bytes, &x, sizeof x);
  SoftExtended s;
  std::memcpy(&s.significand, bytes, 8);
  std::memcpy(&s.signExponent, bytes + 8, 2);
  return s;
}

inline long double x87Of(SoftExtended s) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &s.significand, 8);
  std::memcpy(bytes + 8, &s.signExponent, 2);
  long double x = 0;
  std::memcpy(&x, bytes, sizeof x);
  return x;
}

// The encodings that arithmetic produces: the x87 format's others (a normal exponent
// without the leading bit, a denormal's with it) never reach the model.
inline bool isCanonical(SoftExtended s) {
  const int field = s.signExponent & 0x7FFF;
  const bool leading = (s.significand >> 63) != 0;
  return field == 0 ? !leading : leading;
}

inline bool sameBits(SoftExtended a, SoftExtended b) {
  return a.significand == b.significand && a.signExponent == b.signExponent;
}

class ExtendedOperands {
 public:
  explicit ExtendedOperands(std::uint64_t seed) : random_(seed) {}

  // One operand of any form.
  SoftExtended any() {
    const auto sign = static_cast<std::uint16_t>((random_() & 1) != 0 ? 0x8000 : 0);
    const std::uint64_t bits = random_();
    switch (random_() % 16) {
      case 0: return {sign, 0};
      case 1: return {static_cast<std::uint16_t>(sign | 0x7FFF), 1ULL << 63};
      case 2: return {static_cast<std::uint16_t>(sign | 0x7FFF), (3ULL << 62) | (bits >> (2 + random_() % 62))};
      case 3: return {sign, bits >> (1 + random_() % 63)};  // a denormal
      case 4: {  // near either end of the normal range
        const auto field = static_cast<std::uint16_t>((random_() & 1) != 0 ? 1 + random_() % 3 : 0x7FFE - random_() % 3);
        return {static_cast<std::uint16_t>(sign | field), bits | (1ULL << 63)};
      }
      case 5: return {normalField(sign), (1ULL << 63) | (bits & (bits >> 7) & (bits >> 13))};  // few bits
      case 6: {
        const std::uint64_t patterns[] = {~0ULL, 1ULL << 63, (1ULL << 63) | 1, (3ULL << 62), ~0ULL << 1};
        return {normalField(sign), patterns[random_() % 5]};
      }
      case 7: return {middleField(sign), (1ULL << 63) | bits};
      default: return {normalField(sign), (1ULL << 63) | bits};
    }
  }

  // A second operand for `a`: often close to it (cancellation, ties of the sum), or
  // one that carries a product or a quotient to the ends of the range.
  SoftExtended partner(SoftExtended a) {
    const int field = a.signExponent & 0x7FFF;
    const auto sign = static_cast<std::uint16_t>((random_() & 1) != 0 ? 0x8000 : 0);
    switch (random_() % 8) {
      case 0: {  // a neighbour: the same or a near exponent, the significand a little off
        const int near = clampField(field + static_cast<int>(random_() % 5) - 2);
        const std::uint64_t off = random_() >> (random_() % 64);
        const std::uint64_t sig = (random_() & 1) != 0 ? a.significand + off : a.significand - off;
        return {static_cast<std::uint16_t>(sign | near), near == 0 ? sig >> 1 : sig | (1ULL << 63)};
      }
      case 1: {  // half a unit of a's last place, or near it: a tie of the sum
        const int far = clampField(field - 64 - static_cast<int>(random_() % 3) + 1);
        const std::uint64_t sig = (1ULL << 63) | (random_() % 4 == 0 ? random_() : 0);
        return {static_cast<std::uint16_t>(sign | far), far == 0 ? sig >> 1 : sig};
      }
      case 2: {  // a product or a quotient at the ends of the range
        const int target = (random_() & 1) != 0 ? 0x7FFE : 1;
        const int mirror = clampField(((random_() & 1) != 0 ? target - field + 0x3FFF : field - target + 0x3FFF) +
                                      static_cast<int>(random_() % 130) - 65);
        const std::uint64_t sig = (1ULL << 63) | random_();
        return {static_cast<std::uint16_t>(sign | mirror), mirror == 0 ? sig >> 1 : sig};
      }
      default: return any();
    }
  }

  std::mt19937_64& random() { return random_; }

 private:
  std::uint16_t normalField(std::uint16_t sign) {
    return static_cast<std::uint16_t>(sign | (1 + random_() % 0x7FFE));
  }
  std::uint16_t middleField(std::uint16_t sign) {
    return static_cast<std::uint16_t>(sign | (0x3FFF - 80 + random_() % 160));
  }
  static int clampField(int f) { return f < 0 ? 0 : (f > 0x7FFE ? 0x7FFE : f); }

  std::mt19937_64 random_;
};

// Out of line, so that the compiler cannot fold the x87 operations with the operands.
[[gnu::noinline]] inline long double x87Add(long double a, long double b) { return a + b; }
[[gnu::noinline]] inline long double x87Sub(long double a, long double b) { return a - b; }
[[gnu::noinline]] inline long double x87Mul(long double a, long double b) { return a * b; }
[[gnu::noinline]] inline long double x87Div(long double a, long double b) { return a / b; }

// Compares every operation on one pair; returns the number of operations that differ
// and reports the first `report` of them on standard error.
inline int comparePair(SoftExtended a, SoftExtended b, int& report) {
  const long double x = x87Of(a), y = x87Of(b);
  int differ = 0;
  auto check = [&](const char* op, SoftExtended got, long double want) {
    if (sameBits(got, softOf(want))) return;
    ++differ;
    if (report > 0) {
      --report;
      std::fprintf(stderr, "%s: %04x %016llx, %04x %016llx: soft %04x %016llx, x87 %04x %016llx\n", op,
                   a.signExponent, static_cast<unsigned long long>(a.significand), b.signExponent,
                   static_cast<unsigned long long>(b.significand), got.signExponent,
                   static_cast<unsigned long long>(got.significand), softOf(want).signExponent,
                   static_cast<unsigned long long>(softOf(want).significand));
    }
  };
  auto checkBool = [&](const char* op, bool got, bool want) {
    if (got == want) return;
    ++differ;
    if (report > 0) {
      --report;
      std::fprintf(stderr, "%s: %04x %016llx, %04x %016llx\n", op, a.signExponent,
                   static_cast<unsigned long long>(a.significand), b.signExponent,
                   static_cast<unsigned long long>(b.significand));
    }
  };
  check("add", a + b, x87Add(x, y));
  check("sub", a - b, x87Sub(x, y));
  check("mul", a * b, x87Mul(x, y));
  check("div", a / b, x87Div(x, y));
  check("sqrt", softSqrt(a), std::sqrt(x));
  checkBool("==", a == b, x == y);
  checkBool("<", a < b, x < y);
  checkBool("<=", a <= b, x <= y);
  const float f = softToFloat(a), wantF = static_cast<float>(x);
  const double d = softToDouble(a), wantD = static_cast<double>(x);
  checkBool("to float", std::memcmp(&f, &wantF, sizeof f) == 0, true);
  checkBool("to double", std::memcmp(&d, &wantD, sizeof d) == 0, true);
  // Widening: b's bits as a float and as a double.
  const auto fBits = static_cast<std::uint32_t>(b.significand);
  float asFloat = 0;
  std::memcpy(&asFloat, &fBits, sizeof asFloat);
  double asDouble = 0;
  std::memcpy(&asDouble, &b.significand, sizeof asDouble);
  if (!std::isnan(asFloat)) check("from float", SoftExtended(asFloat), static_cast<long double>(asFloat));
  if (!std::isnan(asDouble)) check("from double", SoftExtended(asDouble), static_cast<long double>(asDouble));
  const int n = static_cast<int>(b.signExponent) - 0x8000 + static_cast<int>(b.significand % 200) - 100;
  check("scale", softScale(a, n), std::ldexp(x, n));
  return differ;
}

}  // namespace korvane::test
