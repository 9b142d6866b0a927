#include "model/checked.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/failure_sites.h"
#include "support/designs.h"
#include "support/extended_values.h"
#include "support/failures.h"

namespace korvane {
namespace {

using test::ext;
using test::failsWith;
using test::x87;

const FailureSite kAt = site::design(12);

TEST(CheckedArithmetic, DivisionByZeroIsClassifiedByTheDividend) {
  EXPECT_TRUE(failsWith([] { checkedDiv(ext(0), ext(0), kAt); }, FailureCode::Overflow, kAt));
  EXPECT_TRUE(failsWith([] { checkedDiv(ext(-0.0L), ext(0), kAt); }, FailureCode::Overflow, kAt));
  EXPECT_TRUE(failsWith([] { checkedDiv(ext(1), ext(0), kAt); }, FailureCode::DivisionByZero, kAt));
  EXPECT_TRUE(failsWith([] { checkedDiv(ext(-1), ext(-0.0L), kAt); }, FailureCode::DivisionByZero, kAt));
  EXPECT_EQ(x87(checkedDiv(ext(0), ext(3), kAt)), 0);
  EXPECT_EQ(x87(checkedDiv(ext(1), ext(4), kAt)), 0.25L);
}

TEST(CheckedArithmetic, SquareRootOfANegativeValue) {
  EXPECT_TRUE(failsWith([] { checkedSqrt(ext(-1e-4000L), kAt); }, FailureCode::IllegalFunctionCall, kAt));
  EXPECT_EQ(x87(checkedSqrt(ext(-0.0L), kAt)), 0);
  EXPECT_EQ(x87(checkedSqrt(ext(2), kAt)), std::sqrt(2.0L));
}

TEST(CheckedArithmetic, StoreRoundsOnceAndFailsBeyondTheFloatRange) {
  const long double kMax = std::numeric_limits<float>::max();
  // Half an ulp above the largest float rounds (ties to even) to infinity.
  const long double kFirstOverflow = 0x1p128L - 0x1p103L;
  EXPECT_EQ(storeFloat(ext(kMax), kAt), std::numeric_limits<float>::max());
  EXPECT_EQ(storeFloat(ext(kFirstOverflow - 0x1p80L), kAt), std::numeric_limits<float>::max());
  EXPECT_TRUE(failsWith([&] { storeFloat(ext(kFirstOverflow), kAt); }, FailureCode::Overflow, kAt));
  EXPECT_TRUE(failsWith([&] { storeFloat(ext(-kFirstOverflow), kAt); }, FailureCode::Overflow, kAt));
  EXPECT_TRUE(failsWith([] { storeFloat(ext(std::numeric_limits<long double>::infinity()), kAt); },
                        FailureCode::Overflow, kAt));
  EXPECT_TRUE(failsWith([] { storeFloat(ext(std::numeric_limits<long double>::quiet_NaN()), kAt); },
                        FailureCode::Overflow, kAt));
  // Round to nearest, ties to even: 1 + 2^-24 lies halfway between 1 and the next float.
  EXPECT_EQ(storeFloat(ext(1 + 0x1p-24L), kAt), 1.0f);
  EXPECT_EQ(storeFloat(ext(1 + 0x1p-24L + 0x1p-60L), kAt), 1 + 0x1p-23f);
}

TEST(CheckedArithmetic, UnderflowIsSilent) {
  EXPECT_EQ(storeFloat(ext(0x1p-149L), kAt), 0x1p-149f);  // the smallest denormal
  EXPECT_EQ(storeFloat(ext(1e-40L), kAt), 1e-40f);
  EXPECT_EQ(storeFloat(ext(1e-50L), kAt), 0.0f);
}

}  // namespace
}  // namespace korvane
