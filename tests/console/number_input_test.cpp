#include "console/number_input.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace korvane {
namespace {

using Outcome = NumberConversion::Outcome;

struct NumberCase {
  std::string_view line;
  Outcome outcome;
  float value = 0.0f;                          // when outcome is Value (compared bit for bit)
  FailureCode code = FailureCode::Overflow;    // when outcome is Failed
};

constexpr Outcome kValue = Outcome::Value;
constexpr Outcome kRefused = Outcome::Refused;
constexpr Outcome kFailed = Outcome::Failed;
constexpr FailureCode kOverflow = FailureCode::Overflow;
constexpr FailureCode kMismatch = FailureCode::TypeMismatch;

const NumberCase kNumberCases[] = {
    // The everyday entries.
    {"", kValue, 0.0f},
    {"     ", kValue, 0.0f},
    {"40", kValue, 40.0f},
    {"  40  ", kValue, 40.0f},
    {"-3.5", kValue, -3.5f},
    {".25", kValue, 0.25f},
    {"1 000", kValue, 1000.0f},
    {"1 2 3 . 5", kValue, 123.5f},
    {"- 5", kValue, -5.0f},
    {"+7", kValue, 7.0f},
    {"1.5E3", kValue, 1500.0f},
    {"1.5e3", kValue, 1500.0f},
    {"1.5 E 3", kValue, 1500.0f},
    {"1.5D3", kValue, 1500.0f},
    {"1.5d+3", kValue, 1500.0f},
    {"5D-1", kValue, 0.5f},
    {"2E-3", kValue, 0.002f},
    {"0.1234567891", kValue, 0.1234567891f},
    {"0.000000000000000000000123", kValue, 1.23e-22f},
    // The exponent letter always starts an exponent.
    {"5E", kValue, 5.0f},
    {"5E-", kValue, 5.0f},
    {"E5", kValue, 0.0f},
    // No digit gives 0, and never a negative zero.
    {"+", kValue, 0.0f},
    {"-", kValue, 0.0f},
    {".", kValue, 0.0f},
    {"-0", kValue, 0.0f},
    {"-0.0E5", kValue, 0.0f},
    {"-1E-50", kValue, 0.0f},
    {"0E999999", kValue, 0.0f},
    // Too small for a float: a denormal or zero, no message.
    {"1E-50", kValue, 0.0f},
    {"1E-40", kValue, static_cast<float>(1e-40)},
    {"1E-46", kValue, 0.0f},
    {"1E-99999999999999", kValue, 0.0f},
    // Type characters.
    {"5#", kValue, 5.0f},
    {"5!", kValue, 5.0f},
    {"1.5#", kValue, 1.5f},
    {"5%", kValue, 5.0f},
    {"32767%", kValue, 32767.0f},
    {"-32768%", kValue, -32768.0f},
    {"32768%", kFailed, 0, kMismatch},
    {"40000%", kFailed, 0, kMismatch},
    {"1.5%", kFailed, 0, kMismatch},
    {"1E2%", kFailed, 0, kMismatch},
    {"2147483647&", kValue, 2147483648.0f},
    {"-2147483648&", kValue, -2147483648.0f},
    {"2147483648&", kFailed, 0, kMismatch},
    {"1.0&", kFailed, 0, kMismatch},
    {"5 #", kRefused},  // a type character stands directly after the number
    {"5##", kRefused},
    // Radix forms: 16-bit values read signed, larger ones as signed 32-bit.
    {"&HFF", kValue, 255.0f},
    {"&hff", kValue, 255.0f},
    {"&17", kValue, 15.0f},
    {"&O17", kValue, 15.0f},
    {"&o777", kValue, 511.0f},
    {"&HFFFF", kValue, -1.0f},
    {"&H8000", kValue, -32768.0f},
    {"&H7FFF", kValue, 32767.0f},
    {"&H10000", kValue, 65536.0f},
    {"&HFFFFFFFF", kValue, -1.0f},
    {"&H80000000", kValue, -2147483648.0f},
    {"&37777777777", kValue, -1.0f},
    {"&", kValue, 0.0f},
    {"&H", kValue, 0.0f},
    {"  &H1F  ", kValue, 31.0f},
    {"&HFFFF%", kValue, -1.0f},
    {"&H10000%", kFailed, 0, kMismatch},
    {"&H100000000", kRefused},   // past 32 bits
    {"&40000000000", kRefused},  // past 32 bits
    {"&H FF", kRefused},
    {"& H1", kRefused},
    {"&18", kRefused},
    {"&HFG", kRefused},
    // Overflow: beyond double (while scaling) and beyond float (when stored).
    {"1E39", kFailed, 0, kOverflow},
    {"-1E39", kFailed, 0, kOverflow},
    {"1E400", kFailed, 0, kOverflow},
    {"1E99999999999999999999", kFailed, 0, kOverflow},
    {"3.4028235E38", kValue, std::numeric_limits<float>::max()},
    {"3.40282356E38", kValue, std::numeric_limits<float>::max()},  // below the halfway point
    {"3.40282357E38", kFailed, 0, kOverflow},                       // past it
    {"1.7976931348623157E308", kFailed, 0, kOverflow},
    // The double overflow comes before the rest of the line is judged; the float
    // overflow after it.
    {"1E400 X", kFailed, 0, kOverflow},
    {"1E39 X", kRefused},
    // Refused lines.
    {"12A", kRefused},
    {"1,000", kRefused},
    {"12,5", kRefused},
    {"1.2.3", kRefused},
    {"A", kRefused},
    {"1 0 X", kRefused},
    {"5EX", kRefused},
    {"1E5.5", kRefused},
    {"--5", kRefused},
    // Only the first 18 significant digits count; later ones only move the point.
    // 1152921573326323840 is exactly halfway between two doubles and rounds to 2^60;
    // the 19th digit 1 would lift it over the halfway point if it counted.
    {"1152921573326323841", kValue, 0x1p60f},
    {"1.0000000000000000000009", kValue, 1.0f},
    {"123456789012345678901234567890", kValue, 1.2345679e29f},
    // Rounded to 64 bits, then to double, then to float; each step rounds to nearest
    // even, so these differ from a single rounding of the decimal value.
    // Lands on a float halfway point in double, which ties down to 1.
    {"1.00000005960464478", kValue, 1.0f},
    // Lands on a double halfway point in 64 bits, which ties down to a float halfway
    // point, which ties down again.
    {"0.0860049165785312722", kValue, 0x1.6046bp-4f},
};

TEST(ConvertNumber, FollowsTheEntryRules) {
  for (const NumberCase& c : kNumberCases) {
    SCOPED_TRACE(std::string("line [") + std::string(c.line) + "]");
    NumberConversion got = convertNumber(c.line);
    ASSERT_EQ(got.outcome, c.outcome);
    if (c.outcome == kValue) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(got.value), std::bit_cast<std::uint32_t>(c.value))
          << got.value << " expected " << c.value;
    }
    if (c.outcome == kFailed) {
      EXPECT_EQ(got.code, c.code);
    }
  }
}

#if LDBL_MANT_DIG == 64
// The decimal step computes on whole numbers alone; on this machine glibc's strtold,
// which rounds correctly to the x87 format's 64 bits, gives the same first rounding:
// random digits at every scale of the entry's range, the ends of the double range
// (overflow, denormals) and the halfway points of both roundings included.
std::optional<double> viaStrtold(std::uint64_t digits, long power) {
  const std::string text = std::to_string(digits) + "e" + std::to_string(power);
  const long double extended = std::strtold(text.c_str(), nullptr);
  if (extended >= static_cast<long double>(std::numeric_limits<double>::max()) + 0x1p970L) return std::nullopt;
  return static_cast<double>(extended);
}

TEST(DecimalToDouble, RoundsAsTheX87FormatThenDouble) {
  std::mt19937_64 random(41);
  int differ = 0;
  auto check = [&](std::uint64_t digits, long power) {
    const std::optional<double> got = decimalToDouble(digits, power);
    const std::optional<double> want = viaStrtold(digits, power);
    const bool same = got.has_value() == want.has_value() &&
                      (!got || std::bit_cast<std::uint64_t>(*got) == std::bit_cast<std::uint64_t>(*want));
    if (!same && ++differ <= 10) ADD_FAILURE() << digits << "e" << power;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t digits = random() % 1000000000000000000ULL >> (random() % 60);
    check(digits, static_cast<long>(random() % 819) - 418);
    check(digits, static_cast<long>(random() % 40) + 290);   // near the largest double
    check(digits, static_cast<long>(random() % 60) - 360);   // among the denormals
  }
  // Halfway points: a double's, and a 64-bit significand's, written out in decimal.
  check(1152921504606846976ULL + 128, 0);  // 2^60 + 2^7: halfway in double
  check(9007199254740993ULL, 0);           // 2^53 + 1
  check(17976931348623158ULL, 292);        // just above the largest double
  check(17976931348623157ULL, 292);        // the largest double
  check(24703282292062328ULL, -340);       // about half the smallest denormal
  check(49406564584124654ULL, -340);       // about the smallest denormal
  EXPECT_EQ(differ, 0);
}
#endif

struct TextCase {
  std::string_view line;
  std::optional<std::string_view> text;  // nullopt: refused
};

const TextCase kTextCases[] = {
    {"", ""},
    {"    ", ""},
    {"g", "g"},
    {"  Glider  ", "Glider"},
    {"Powered Aircraft", "Powered Aircraft"},
    {"Glider, powered", std::nullopt},
    {",", std::nullopt},
    {"\"Glider, powered\"", "Glider, powered"},
    {"  \" a, b \"   ", " a, b "},
    {"\"open to the end ", "open to the end "},
    {"\"\"", ""},
    {"\"ab\" c", std::nullopt},
    {"\"ab\"\"", std::nullopt},
    {"ab\"c\"", "ab\"c\""},
    {"YeS", "YeS"},
};

TEST(ConvertText, FollowsTheEntryRules) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(std::string("line [") + std::string(c.line) + "]");
    std::optional<std::string> got = convertText(c.line);
    ASSERT_EQ(got.has_value(), c.text.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.text);
    }
  }
}

}  // namespace
}  // namespace korvane
