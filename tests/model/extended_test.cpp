// The portable extended type against this machine's x87 unit, and the model's log2
// and 2^x - 1 against a reference with more precision.
#include "model/extended_math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "support/extended_proof.h"
#include "support/extended_values.h"

#if defined(__GNUC__) && !defined(__clang__) && __has_include(<quadmath.h>)
#include <quadmath.h>
#define KORVANE_HAVE_QUADMATH 1
#endif

namespace korvane {
namespace {

using test::comparePair;
using test::ext;
using test::softOf;
using test::x87Of;
using test::x87;

// Operand pairs that sit on the hard cases by construction.
TEST(SoftExtended, HardCasesMatchTheX87Unit) {
  constexpr long double kInf = std::numeric_limits<long double>::infinity();
  constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
  constexpr long double kMin = std::numeric_limits<long double>::min();
  constexpr long double kMax = std::numeric_limits<long double>::max();
  constexpr long double kTiny = std::numeric_limits<long double>::denorm_min();
  const long double cases[][2] = {
      {1, 0x1p-64L},                       // a tie of the sum: to even, down
      {1 + 0x1p-63L, 0x1p-64L},            // a tie: to even, up
      {1, 0x1p-64L + 0x1p-120L},           // just above the tie
      {1, -0x1p-65L},                      // below 1: the finer spacing
      {1 + 0x1p-63L, -1},                  // cancellation to the last bit
      {0x1p16383L * 1.5L, 0x1p16383L},     // the sum overflows
      {kMax, kMax * 0x1p-64L},             // rounds to the largest or overflows
      {kMin, -kTiny},                      // a normal minus a denormal: a denormal
      {kMin * 0.75L, kMin * 0.5L},         // two denormals: a normal
      {kTiny, 0.5L},                       // half the smallest denormal: a tie, to 0
      {kTiny * 3, 0.5L},                   // a tie between denormals, to even
      {0x1p-8000L, 0x1p-8446L},            // the product's denormal rounding
      {0x1p-8000L * (1 + 0x1p-63L), 0x1p-8445L * 1.5L},
      {1, 3},                              // a quotient that never ends
      {2, 0x1p-16380L},                    // a quotient beyond the range
      {0x1p-16440L, 1024},                 // a denormal dividend
      {-0.0L, 0.0L},                       // zeros of either sign
      {-0.0L, -0.0L},
      {0.0L, kInf},                        // invalid: 0 x inf, inf - inf, inf / inf
      {kInf, kInf},
      {-kInf, kInf},
      {kNaN, 1},
      {-kNaN, kNaN},
      {2, 0},                              // a division by zero
      {0x1.fffffep127L, 0x1p-25L},         // to float: rounds to the largest float
      {0x1.ffffffp127L, 0},                // to float: a tie, to infinity
      {0x1p-150L, 0},                      // to float: half the smallest denormal
      {0x1.8p-149L, 0},                    // to float: a tie between denormals
      {0x1.fffffffffffff8p1023L, 0},       // to double: a tie, to infinity
      {0x1p-1075L * 1.5L, 0},              // to double: above half the smallest denormal
  };
  int report = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << c[0] << ", " << c[1]);
    EXPECT_EQ(comparePair(softOf(c[0]), softOf(c[1]), report), 0);
    EXPECT_EQ(comparePair(softOf(c[1]), softOf(c[0]), report), 0);
  }
}

// A sample of the long run of bench/extended_proof: every operation on random pairs
// of the forms of test::ExtendedOperands.
TEST(SoftExtended, RandomPairsMatchTheX87Unit) {
  test::ExtendedOperands operands(20261224);
  int report = 10;
  long differ = 0;
  for (int i = 0; i < 1'000'000; ++i) {
    const SoftExtended a = operands.any();
    differ += comparePair(a, operands.partner(a), report);
  }
  EXPECT_EQ(differ, 0);
}

TEST(SoftExtended, WholeNumbersAndParity) {
  EXPECT_TRUE(softIsWholeBelow2To64(softOf(0x1p64L - 1)));
  EXPECT_FALSE(softIsWholeBelow2To64(softOf(0x1p64L)));
  EXPECT_FALSE(softIsWholeBelow2To64(softOf(2.5L)));
  EXPECT_TRUE(softIsWholeBelow2To64(softOf(-0.0L)));
  EXPECT_TRUE(softIsOddWhole(softOf(0x1p63L + 1)));
  EXPECT_FALSE(softIsOddWhole(softOf(0x1p63L)));
  EXPECT_TRUE(softIsOddWhole(softOf(-3)));
  int exponent = 0;
  EXPECT_EQ(x87Of(softUnitSignificand(softOf(-0x1.8p-16400L), exponent)), 1.5L);
  EXPECT_EQ(exponent, -16400);
}

TEST(ExtendedMath, ExactValuesAndTheEdgesOfTheDomain) {
  for (int k = -16445; k <= 16383; k += 7) EXPECT_EQ(x87(log2Of(ext(std::ldexp(1.0L, k)))), k);
  EXPECT_FALSE(std::signbit(x87(log2Of(ext(1)))));
  EXPECT_EQ(x87(log2Of(ext(0))), -std::numeric_limits<long double>::infinity());
  EXPECT_TRUE(std::isnan(x87(log2Of(ext(-1)))));
  EXPECT_EQ(x87(log2Of(ext(std::numeric_limits<long double>::infinity()))),
            std::numeric_limits<long double>::infinity());
  EXPECT_EQ(x87(exp2Minus1(ext(0))), 0);
  EXPECT_TRUE(std::signbit(x87(exp2Minus1(ext(-0.0L)))));
}

#if defined(KORVANE_HAVE_QUADMATH)
// Correctly rounded (the routines before the fixed-point ones missed in about 2 and 20
// of 100 000 arguments, glibc's x87 ones in 3 % and 29 %): the 113-bit value rounded to
// the extended format, which differs from the exact one's rounding only within 2^-49
// units of the last place of a half-way point.
double unitsInLastPlace(long double got, __float128 exact) {
  int e = 0;
  frexpq(exact, &e);
  const int unit = std::max(e - 64, -16445);  // a denormal's unit is the least denormal
  return static_cast<double>(fabsq((static_cast<__float128>(got) - exact) / ldexpq(1, unit)));
}

TEST(ExtendedMath, CorrectlyRounded) {
  const __float128 ln2 = logq(2);
  double worstLog = 0, worstExp = 0;
  int logMissed = 0, expMissed = 0;
  auto checkLog = [&](long double x) {
    const __float128 log = log2q(static_cast<__float128>(x));
    const long double got = x87(log2Of(ext(x)));
    worstLog = std::max(worstLog, unitsInLastPlace(got, log));
    if (got != static_cast<long double>(log) && ++logMissed <= 5) ADD_FAILURE() << std::hexfloat << "log2 " << x;
  };
  auto checkExp = [&](long double f) {
    const __float128 e = expm1q(static_cast<__float128>(f) * ln2);
    const long double got = x87(exp2Minus1(ext(f)));
    if (e != 0) worstExp = std::max(worstExp, unitsInLastPlace(got, e));
    if (got != static_cast<long double>(e) && ++expMissed <= 5) ADD_FAILURE() << std::hexfloat << "2^x - 1 " << f;
  };
  // The ends of the tables' intervals and of the ranges: x next to 1 and to 1 + i/256,
  // the least and greatest values, denormals; f at +-1/2, at the steps of 1/256 and
  // half-way between them, tiny and denormal.
  for (const long double x : {1 + 0x1p-63L, 1 - 0x1p-64L, 1 + 0x1p-9L, 1 - 0x1p-10L, 1 + 0x1.8p-8L, 2 - 0x1p-63L,
                              0x1p-16445L, 0x1.8p-16440L, LDBL_MIN, LDBL_MAX, 3.0L, 0.1L, 1e-4000L})
    for (const long double near : {std::nextafter(x, 0.0L), x, std::nextafter(x, 4.0L)}) checkLog(near);
  for (const long double f : {0.5L, 0x1p-8L, 0x1.8p-8L, 0x1p-9L, 0x1.02p-9L, 0x1p-63L, 0x1p-64L, 0x1p-100L,
                              0x1p-16000L, 0x1p-16440L, 0x1p-16445L, LDBL_MIN})
    for (const long double near : {std::nextafter(f, 0.0L), f, -f}) checkExp(near);
  std::mt19937_64 random(7);
  constexpr int kCount = 200'000;
  for (int i = 0; i < kCount; ++i) {
    const int exponent = i % 3 == 0 ? static_cast<int>(random() % 3) - 1 : static_cast<int>(random() % 33000) - 16500;
    checkLog(std::ldexp(static_cast<long double>(random() | (1ULL << 63)), exponent - 63));
    long double f = std::ldexp(static_cast<long double>(random()), -65 - static_cast<int>(random() % 4 == 0 ? random() % 60 : 0));
    checkExp((random() & 1) != 0 ? -f : f);
  }
  EXPECT_LE(worstLog, 0.5 + 1e-9);
  EXPECT_LE(worstExp, 0.5 + 1e-9);
  EXPECT_EQ(logMissed, 0);
  EXPECT_EQ(expMissed, 0);
}
#endif

}  // namespace
}  // namespace korvane
