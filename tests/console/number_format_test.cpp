#include "console/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/failure_sites.h"
#include "support/console_fixture.h"
#include "support/decimal_form.h"
#include "support/reference_number_format.h"

namespace korvane {
namespace {

using test::rowText;
using test::ScriptedConsole;

TEST(DecimalForm, CarriesTheExactValueHeld) {
  DecimalForm f = decimalForm(1.005f);  // held as 1.00499999523162841796875
  EXPECT_FALSE(f.negative);
  EXPECT_EQ(f.magnitude.digits, "1004999995231628");
  EXPECT_EQ(f.magnitude.exponent, 1);

  f = decimalForm(-0.25f);
  EXPECT_TRUE(f.negative);
  EXPECT_EQ(f.magnitude.digits, "25");
  EXPECT_EQ(f.magnitude.exponent, 0);

  f = decimalForm(-0.0f);
  EXPECT_FALSE(f.negative);
  EXPECT_EQ(f.magnitude.digits, "0");
  EXPECT_EQ(f.magnitude.exponent, 0);
}

TEST(RoundDigits, RoundsHalfUpWithCarry) {
  struct Case {
    std::string_view digits;
    int exponent;
    int count;
    std::string_view wantDigits;
    int wantExponent;
  };
  const Case cases[] = {
      {"12345", 3, 9, "12345", 3},  // nothing to drop
      {"12345", 3, 4, "1235", 3},   // the tie rounds up
      {"12344", 3, 4, "1234", 3},
      {"1201", 3, 3, "12", 3},      // trailing zeros dropped
      {"9996", 2, 3, "1", 3},       // carry out of the first digit
      {"5", -2, 0, "1", -1},        // nothing kept: one unit of the place above
      {"49", 0, 0, "0", 0},         // nothing kept: zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.digits) + " count " + std::to_string(c.count));
    Digits r = roundDigits(c.digits, c.exponent, c.count);
    EXPECT_EQ(r.digits, c.wantDigits);
    EXPECT_EQ(r.exponent, c.wantExponent);
  }
}

struct FieldCase {
  std::string_view pattern;
  float value;
  std::string_view text;
};

const FieldCase kFieldCases[] = {
    {"####.#", 40.0f, "  40.0"},
    {"####.#", 0.0f, "   0.0"},
    {"####.#", -0.0f, "   0.0"},
    {"####.#", 0.04f, "   0.0"},
    {"####.#", -0.04f, "  -0.0"},
    {"####.#", 1234.25f, "1234.3"},
    {"####.#", 999.95f, "1000.0"},
    {"####.#", 9999.96f, "%10000.0"},
    {"####.#", 12345.6f, "%12345.6"},
    {"####.#", -999.95f, "%-1000.0"},
    {"####.#", 1e9f, "% 100.0E+07"},
    {"####.#", -1e9f, "%-100.0E+07"},
    {"##.##", 1.4f, " 1.40"},
    {"##.##", 1.005f, " 1.00"},
    {"##.##", 0.125f, " 0.13"},
    {"##.##", 99.996f, "%100.00"},
    {"#.###", 0.5f, "0.500"},
    {"#.###", -0.5f, "-.500"},
    {"#.###", 0.0005f, "0.001"},
    {"#.###", -0.0004f, "-.000"},
    {"#.###", 9.9996f, "%10.000"},
    {"#.###", 123456.0f, "%0.123E+06"},
    {"###.#", 0.01f, "  0.0"},
    {"###.#", 0.25f, "  0.3"},
    {"###.#", 0.35f, "  0.3"},  // held as 0.3499999940395355
    {"######.#", 700.0f, "   700.0"},
    {"#####", 0.5f, "    1"},
    {"#####", 2.5f, "    3"},
    {"#####", -2.5f, "   -3"},
    {"#####", -0.4f, "   -0"},
    {"#####", 99999.5f, "%100000"},
    {"########", 12345678.0f, "12345678"},
    {"########", 123456789.0f, "%123456792"},
    // Further edges: the exponent form of a field without decimals, the largest float,
    // a negative exponent and a value far below the last decimal place.
    {"#####", 1e12f, "% 1000E+09"},
    {"##.##", 3.4028235e38f, "% 3.40E+38"},
    {"##.##", 1e-30f, " 0.00"},
    {"#.###", 0.0625f, "0.063"},
};

TEST(FormatField, MatchesTheFieldFormTable) {
  for (const FieldCase& c : kFieldCases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + std::to_string(c.value));
    EXPECT_EQ("[" + formatPattern(c.pattern, std::vector<float>{c.value}) + "]",
              "[" + std::string(c.text) + "]");
  }
}

TEST(FormatField, TakesTheFieldDirectly) {
  EXPECT_EQ(formatField(40.0f, 4, 1), "  40.0");
  EXPECT_EQ(formatField(-12345.6f, 4, 1), "%-12345.6");
  EXPECT_EQ(formatField(1234567.0f, 8, 0), " 1234567");
}

constexpr std::string_view kPoweredRow = "#####.#      ####.#       ##.##       ####.#       ########";
constexpr std::string_view kGliderRow = "#####.#      ####.#                   ####.#       ########";

TEST(FormatPattern, WritesRowsThroughThePattern) {
  struct Case {
    std::string_view pattern;
    std::vector<float> values;
    std::string_view text;
  };
  const Case cases[] = {
      {kPoweredRow, {218.9f, 0.3f, 0.74f, 3.2f, 1234567.0f},
       "  218.9         0.3        0.74          3.2        1234567"},
      // An overflowing field pushes the rest of the row to the right.
      {kPoweredRow, {40.0f, -12345.6f, 0.74f, 3.2f, 1234567.0f},
       "   40.0      %-12345.6        0.74          3.2        1234567"},
      {kGliderRow, {40.0f, 1.5f, 3.2f, 1234567.0f},
       "   40.0         1.5                      3.2        1234567"},
      // More values than fields: the pattern starts over.
      {"####.#", {1.0f, 2.0f, 3.0f}, "   1.0   2.0   3.0"},
      {"[##]", {1.0f, 2.0f}, "[ 1][ 2]"},
      // Fewer values than fields: the text stops after the literal text that follows
      // the last field used.
      {kPoweredRow, {40.0f}, "   40.0      "},
      {"a ## b ## c", {7.0f}, "a  7 b "},
      // A point without a following "#" is literal text.
      {"##.", {5.0f}, " 5."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern));
    EXPECT_EQ("[" + formatPattern(c.pattern, c.values) + "]", "[" + std::string(c.text) + "]");
  }
}

TEST(FormatPattern, PatternFaultsAreIllegalFunctionCalls) {
  const std::vector<float> one{1.0f};
  struct Case {
    std::string_view pattern;
    FailureSite site;
  };
  const Case cases[] = {
      {"no field here", site::patternWithoutField},
      {"", site::patternWithoutField},
      {"#########################", site::patternFieldTooLong},   // 25 "#"
      {"## ############.############", site::patternFieldTooLong},  // 25 with the point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern));
    try {
      formatPattern(c.pattern, one);
      ADD_FAILURE() << "no failure raised";
    } catch (const Failure& f) {
      EXPECT_EQ(f.code, FailureCode::IllegalFunctionCall);
      EXPECT_EQ(f.site, c.site);
    }
  }
  // 24 characters is still a field.
  EXPECT_EQ(formatPattern("###########.############", one), "          1.000000000000");
}

// The exact conversion where it is hardest: the denormals and the normal range's ends,
// powers of two, values just off a power of ten, and values whose exact expansion has
// exactly 17 digits, ending in a 5, so that the 16th digit is a tie (it goes to even).
// The digits were worked out with exact decimal arithmetic.
TEST(DecimalForm, HardCasesOfTheExactConversion) {
  struct Case {
    std::uint32_t bits;
    std::string_view digits;
    int exponent;
  };
  const Case cases[] = {
      {0x00000001u, "1401298464324817", -44},  // the smallest denormal
      {0x00000002u, "2802596928649634", -44},
      {0x00000003u, "4203895392974451", -44},
      {0x007fffffu, "1175494210692441", -37},  // the largest denormal
      {0x00800000u, "1175494350822288", -37},  // FLT_MIN
      {0x00800001u, "1175494490952134", -37},
      {0x7f7fffffu, "3402823466385289", 39},   // FLT_MAX
      {0x7f000000u, "1701411834604692", 39},   // 2^127
      {0x3f800000u, "1", 1},
      {0x3dcccccdu, "1000000014901161", 0},    // 0.1
      {0x3f80a3d7u, "1004999995231628", 1},    // 1.005
      {0x0da24260u, "1000000003171077", -29},  // 1e-30
      {0x1e3ce508u, "9999999682655225", -20},  // 1e-20
      // Ties at the 16th digit, rounding down and up to the even digit.
      {0x33800000u, "5960464477539062", -7},   // 2^-24 = 5.9604644775390625e-8
      {0x34c00000u, "3576278686523438", -6},   // 3.5762786865234375e-7
      {0x35200000u, "5960464477539062", -6},
      {0x3d40e400u, "4709243774414062", -1},   // 0.047092437744140625
      {0x44fdb2fbu, "2029593139648438", 4},    // 2029.5931396484375
      {0x43768a54u, "2465403442382812", 3},    // 246.54034423828125
      {0x426de828u, "5947671508789062", 2},    // 59.476715087890625
      {0x4109d790u, "8615127563476562", 1},    // 8.6151275634765625
      {0x3df46c00u, "1193466186523438", 0},    // 0.11934661865234375
      {0x3d53cc00u, "5170822143554688", -1},   // 0.051708221435546875
      {0x4b3c614eu, "12345678", 8},
  };
  for (const Case& c : cases) {
    const float value = std::bit_cast<float>(c.bits);
    SCOPED_TRACE(testing::Message() << std::hex << c.bits);
    for (float v : {value, -value}) {
      const DecimalForm f = decimalForm(v);
      EXPECT_EQ(f.negative, v < 0);
      EXPECT_EQ(f.magnitude.digits, c.digits);
      EXPECT_EQ(f.magnitude.exponent, c.exponent);
    }
  }
}

// Every form, on random floats of the whole range and on values like the table's,
// gives the very text of the first, printf-based formatting.
TEST(NumberFormat, GivesTheReferenceTextForRandomFloats) {
  struct Field {
    int before, places;
  };
  const Field fields[] = {{4, 1}, {2, 2}, {6, 1}, {1, 3}, {3, 1}, {5, 0}, {5, 1}, {8, 0},
                          {1, 0}, {2, 0}, {1, 1}, {3, 20}, {24, 0}, {12, 11}};
  std::mt19937 random(20261224);
  std::uniform_real_distribution<float> tableValue(-3000.0f, 3000.0f);
  int mismatches = 0;
  for (int i = 0; i < 60'000; ++i) {
    float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(value)) continue;
    if (i % 2 == 0) value = tableValue(random);
    for (const Field& f : fields) {
      if (formatField(value, f.before, f.places) == test::reference::formatField(value, f.before, f.places)) continue;
      if (++mismatches <= 10) ADD_FAILURE() << std::hexfloat << value << " in (" << f.before << ", " << f.places << ")";
    }
    if (formatFree(value) != test::reference::formatFree(value) && ++mismatches <= 10)
      ADD_FAILURE() << std::hexfloat << value << " in the free form";
    const float row[] = {value, value * 3, value / 7, -value, value * 1000};
    for (std::string_view pattern : {kPoweredRow, kGliderRow, std::string_view("a ## b #.# c")})
      if (formatPattern(pattern, row) != test::reference::formatPattern(pattern, row) && ++mismatches <= 10)
        ADD_FAILURE() << std::hexfloat << value << " in " << pattern;
  }
  EXPECT_EQ(mismatches, 0);
}

// The pattern is checked as a whole, whatever part of it the values use.
TEST(FormatPattern, AFaultIsFoundWithAnyNumberOfValues) {
  struct Case {
    std::string_view pattern;
    std::vector<float> values;
    FailureSite site;
  };
  const Case cases[] = {
      {"no field here", {}, site::patternWithoutField},
      {"no field here", {1.0f, 2.0f}, site::patternWithoutField},
      {"## ############.############", {}, site::patternFieldTooLong},
      {"## ############.############", {1.0f, 2.0f, 3.0f}, site::patternFieldTooLong},
      {"## ## #########################", {1.0f}, site::patternFieldTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + ", " + std::to_string(c.values.size()) + " values");
    try {
      formatPattern(c.pattern, c.values);
      ADD_FAILURE() << "no failure raised";
    } catch (const Failure& f) {
      EXPECT_EQ(f.code, FailureCode::IllegalFunctionCall);
      EXPECT_EQ(f.site, c.site);
    }
  }
}

TEST(FormatFree, MatchesTheFreeFormTable) {
  struct Case {
    float value;
    std::string_view text;
  };
  const Case cases[] = {
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      {1.0f, " 1 "},
      {-1.0f, "-1 "},
      {0.5f, " .5 "},
      {-0.5f, "-.5 "},
      {12.5f, " 12.5 "},
      {1.05f, " 1.05 "},
      {2.0f / 3.0f, " .6666667 "},
      {1234567.0f, " 1234567 "},
      {1234567.75f, " 1234568 "},
      {12345678.0f, " 1.234568E+07 "},
      {1000000.0f, " 1000000 "},
      {10000000.0f, " 1E+07 "},
      {0.0000001f, " .0000001 "},
      {0.00000015f, " 1.5E-07 "},
      {0.0001234f, " .0001234 "},
      {0.00012345678f, " 1.234568E-04 "},
      {3e38f, " 3E+38 "},
      // The seventh digit rounds half up, not to even.
      {12345675.0f, " 1.234568E+07 "},
      {12345665.0f, " 1.234567E+07 "},
      {-29700000.0f, "-2.97E+07 "},
      {1e-45f, " 1.401298E-45 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value));
    EXPECT_EQ("[" + formatFree(c.value) + "]", "[" + std::string(c.text) + "]");
  }
}

TEST(WriteFormattedLine, WritesAtTheCursorAndEndsTheLine) {
  ScriptedConsole sc;
  Console& c = sc.console;
  moveCursor(c, 3, 29);
  const float value = 40.0f;
  writeFormattedLine(c, "####.#", std::span(&value, 1));
  EXPECT_EQ(rowText(c.screen, 3), std::string(28, ' ') + "  40.0");
  EXPECT_EQ(c.screen.cursorRow, 4);
  EXPECT_EQ(c.screen.cursorCol, 1);
}

TEST(WriteFreeNumber, MovesToANewLineOnlyWhenTheTextDoesNotFit) {
  struct Case {
    int column;
    float value;
    int wantRow;   // where the text starts
    int wantCol;
  };
  const Case cases[] = {
      {75, 1234.0f, 5, 75},   // [ 1234 ], six characters, ends in column 80
      {75, 12345.0f, 6, 1},   // [ 12345 ], seven characters, moves on
      {1, 1.2345678e-20f, 5, 1},
      {80, 1.0f, 6, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.column);
    ScriptedConsole sc;
    Console& c = sc.console;
    moveCursor(c, 5, k.column);
    writeFreeNumber(c, k.value);
    const std::string text = formatFree(k.value);
    EXPECT_EQ(rowText(c.screen, k.wantRow).substr(static_cast<std::size_t>(k.wantCol - 1)),
              text.substr(0, text.find_last_not_of(' ') + 1));
    // The line is not ended.
    EXPECT_EQ(c.screen.cursorRow, k.wantRow);
    EXPECT_EQ(c.screen.cursorCol, k.wantCol + static_cast<int>(text.size()));
  }
}

TEST(WriteFreeNumber, AWaitingWrapLeavesNoRoom) {
  ScriptedConsole sc;
  Console& c = sc.console;
  moveCursor(c, 5, 1);
  writeChars(c, std::string(80, 'x'));
  ASSERT_EQ(c.screen.cursorCol, kWaitingWrapColumn);
  writeFreeNumber(c, 0.5f);
  EXPECT_EQ(rowText(c.screen, 6), " .5");
  EXPECT_EQ(rowText(c.screen, 7), "");
}

TEST(WriteFreeNumber, FollowsALabel) {
  ScriptedConsole sc;
  Console& c = sc.console;
  printText(c, "Performance rating parameter - FP=");
  writeFreeNumber(c, 0.5f);
  EXPECT_EQ(rowText(c.screen, 1), "Performance rating parameter - FP= .5");
  EXPECT_EQ(c.screen.cursorCol, 39);  // after the trailing blank
}

}  // namespace
}  // namespace korvane
