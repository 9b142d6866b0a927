// The one float text and its reading, held to the native C++ library's to_chars and
// from_chars (which the WebAssembly build lacks), whose bytes the outputs had before.
#include "base/float_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace korvane {
namespace {

std::string nativeText(float value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

TEST(ShortestText, MatchesToCharsOnTheLayoutEdges) {
  // Where fixed and scientific change places, both signs, the extremes.
  for (const float f : {0.0f, -0.0f, 1.0f, 1e5f, 1e10f, 1e-4f, 1e-5f, 0.001f, 123456.0f, 1234567.0f,
                        123456792.0f, 1.4f, -2.5f, 3.4028235e38f, 1e-45f, 1.17549435e-38f, 0.1f,
                        100.0f, 1e15f, 1e16f, 1e17f, 99999.99f, 12300000.0f, 1.5e-7f,
                        INFINITY, -INFINITY, NAN})
    EXPECT_EQ(shortestText(f), nativeText(f)) << nativeText(f);
}

TEST(ShortestText, MatchesToCharsOnRandomFloats) {
  std::mt19937 random(20);
  for (int i = 0; i < 2'000'000; ++i) {
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isnan(f)) continue;
    ASSERT_EQ(shortestText(f), nativeText(f)) << nativeText(f);
  }
  // Whole numbers and short decimals, where a fixed form with zeros competes.
  for (int i = -100000; i <= 100000; ++i) {
    const float whole = static_cast<float>(i) * 1000.0f;
    ASSERT_EQ(shortestText(whole), nativeText(whole));
    const float decimal = static_cast<float>(i) / 1000.0f;
    ASSERT_EQ(shortestText(decimal), nativeText(decimal));
  }
}

TEST(ScientificText, IsPrintfsExactForm) {
  for (const double d : {1.0, 0.1, 1e-320, 3.4028234663852886e38, 2.5, 123.456, 9.9999999999999995e22}) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.15e", d);
    EXPECT_EQ(scientificText(d, 15), expected);
  }
}

// The 16 digits printf's "%.15e" gives a float, as sixteenDigitsOf lays them out.
std::string printfSixteen(float f) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15e", std::fabs(static_cast<double>(f)));
  std::string digits = std::string(1, text[0]) + std::string(text + 2, 15);
  return digits + " e" + std::to_string(std::atoi(text + 18));
}
std::string ourSixteen(float f) {
  const SixteenDigits d = sixteenDigitsOf(f);
  return std::string(d.digits, 16) + " e" + std::to_string(d.exponent);
}

TEST(SixteenDigits, ArePrintfsExactDigits) {
  // The ends of the range, the denormals' edge, the powers of ten on either side (where
  // the decimal exponent's first guess is one too small), a rounding that carries into a
  // new digit, and a negative value.
  for (const float f : {1e-45f, 2.8e-45f, 1.1754942e-38f, 1.17549435e-38f, 3.4028235e38f, 1.0f, 0.1f, 10.0f,
                        1e15f, 1e16f, 1e17f, 1e-10f, 9.9999999e-11f, 999999.94f, 1e38f, 8388608.0f, 16777215.0f,
                        0.3f, -123.456f}) {
    for (const float g : {std::nextafter(f, 0.0f), f, std::nextafter(f, INFINITY)}) {
      if (!std::isfinite(g) || g == 0) continue;
      EXPECT_EQ(ourSixteen(g), printfSixteen(g)) << g;
    }
  }
  // Every 997th positive float (tools/check_float_text.cpp checks every one of them).
  for (std::uint32_t bits = 1; bits < 0x7f800000u; bits += 997) {
    const float f = std::bit_cast<float>(bits);
    ASSERT_EQ(ourSixteen(f), printfSixteen(f)) << bits;
  }
}

TEST(ReadDecimal, ReadsAsFromChars) {
  for (const char* text : {"1.5", "-2", ".5", "1.", "1e", "1e5x", "12abc", "-0", "1e-400", "1e400", "-1e400",
                           "4e-320", "0e500", "0.000e-999", "inf", "-inf", "infinity", "nan", "+1", "", "-",
                           "x", " 1", "0x10", "1,5", "3.4028235e38", "1e-3000000000000"}) {
    const char* end = text + std::strlen(text);
    double expected = 7, actual = 7;
    const std::from_chars_result native = std::from_chars(text, end, expected);
    const DecimalRead ours = readDecimal(text, end, actual);
    EXPECT_EQ(ours.ec, native.ec) << text;
    if (native.ec == std::errc()) {
      EXPECT_EQ(ours.ptr, native.ptr) << text;
      EXPECT_TRUE(std::memcmp(&actual, &expected, sizeof actual) == 0 || (std::isnan(actual) && std::isnan(expected)))
          << text;
    } else {
      EXPECT_EQ(actual, 7) << text;
    }
  }
}

}  // namespace
}  // namespace korvane
