#include "model/power.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/failure_sites.h"
#include "model/checked.h"
#include "support/designs.h"
#include "support/failures.h"

namespace korvane {
namespace {

using test::failsWith;

const FailureSite kAt = site::design(25);
constexpr long double kOneThird = 1.0f / 3.0f;

struct PowerCase {
  long double x, y, expected;
};

TEST(Power, ExactCases) {
  const PowerCase cases[] = {
      {0, 0, 1},           // a zero exponent gives 1 whatever the base
      {5, 0, 1},
      {-3, 0, 1},
      {0, kOneThird, 0},   // a zero base with a positive exponent
      {0, 2, 0},
      {-8, 3, -512},       // a negative base with a whole exponent: odd negates
      {-8, 2, 64},
      {-2, -1, -0.5L},
      {-1, 0x1p63L + 1, -1},  // odd, and still below 2^64 in magnitude
      {-1, 0x1p63L, 1},
      {2, 10, 1024},
      {4, 0.5L, 2},
      {2, -3, 0.125L},
      {2, 16383, 0x1p16383L},
      {2, -16445, 0x1p-16445L},  // the smallest denormal
      {2, -40000, 0},            // far below the range: 0 without failure
      {0.5L, 32767.5L, 0},       // z = -32767.5 is at the bound
      {2, -32767, 0},            // within the bound, underflows silently
  };
  for (const PowerCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "power(" << static_cast<double>(c.x) << ", "
                                    << static_cast<double>(c.y) << ")");
    EXPECT_EQ(power(c.x, c.y, kAt), c.expected);
  }
}

TEST(Power, GeneralValuesAreAccurateToTheExtendedPrecision) {
  const PowerCase cases[] = {
      {5.28L, kOneThird, 0}, {10, 2, 0}, {0.971L, 4.265L, 0}, {3.5L, -2.25L, 0}, {-1.7L, 3, 0},
  };
  for (const PowerCase& c : cases) {
    const long double got = power(c.x, c.y, kAt);
    const long double want = std::pow(c.x, c.y);
    EXPECT_LE(std::fabs(got - want), std::fabs(want) * 0x1p-62L) << static_cast<double>(c.x);
  }
}

struct PowerFailure {
  long double x, y;
  FailureCode code;
};

TEST(Power, Failures) {
  const PowerFailure cases[] = {
      {0, -1, FailureCode::IllegalFunctionCall},          // singularity
      {-8, kOneThird, FailureCode::IllegalFunctionCall},  // no root of a negative base
      {-4, 0.5L, FailureCode::IllegalFunctionCall},
      {-1, 0x1p64L, FailureCode::IllegalFunctionCall},    // whole, but not below 2^64
      {2, 40000, FailureCode::Overflow},
      {2, 32767.5L, FailureCode::Overflow},               // z = 32767.5 is at the bound
      {-2, 0x1p63L, FailureCode::Overflow},
  };
  for (const PowerFailure& c : cases) {
    EXPECT_TRUE(failsWith([&] { power(c.x, c.y, kAt); }, c.code, kAt))
        << "power(" << static_cast<double>(c.x) << ", " << static_cast<double>(c.y) << ")";
  }
}

TEST(Power, ReportsTheCallersSite) {
  EXPECT_TRUE(failsWith([] { power(-1, 0.5L, site::sweep(17)); }, FailureCode::IllegalFunctionCall,
                        site::sweep(17)));
}

// Between the extended range and the bound the result passes silently as an infinity;
// the caller's store turns it into Overflow, so no infinity is ever stored.
TEST(Power, ResultBeyondTheExtendedRangeFailsWhenStored) {
  const long double huge = power(2, 20000, kAt);
  EXPECT_TRUE(std::isinf(huge));
  EXPECT_TRUE(failsWith([&] { storeFloat(huge * 41.9f, kAt); }, FailureCode::Overflow, kAt));
}

}  // namespace
}  // namespace korvane
