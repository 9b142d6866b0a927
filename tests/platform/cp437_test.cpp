#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace korvane {
namespace {

TEST(Cp437, GlyphsOfTheControlCodesLettersBoxesAndSymbols) {
  EXPECT_EQ(cp437Glyph(0), U' ');
  EXPECT_EQ(cp437Glyph(1), U'\u263A');   // smiling face
  EXPECT_EQ(cp437Glyph(13), U'\u266A');  // eighth note
  EXPECT_EQ(cp437Glyph(27), U'\u2190');  // leftwards arrow
  EXPECT_EQ(cp437Glyph(31), U'\u25BC');
  EXPECT_EQ(cp437Glyph('A'), U'A');
  EXPECT_EQ(cp437Glyph(127), U'\u2302');  // house
  EXPECT_EQ(cp437Glyph(130), U'\u00E9');
  EXPECT_EQ(cp437Glyph(179), U'\u2502');
  EXPECT_EQ(cp437Glyph(201), U'\u2554');
  EXPECT_EQ(cp437Glyph(219), U'\u2588');
  EXPECT_EQ(cp437Glyph(220), U'\u2584');
  EXPECT_EQ(cp437Glyph(227), U'\u03C0');
  EXPECT_EQ(cp437Glyph(251), U'\u221A');
  EXPECT_EQ(cp437Glyph(255), U'\u00A0');
}

TEST(Cp437, EveryCodeButZeroHasItsOwnGlyphAndMapsBack) {
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    EXPECT_TRUE(seen.insert(cp437Glyph(c)).second) << "code " << code;
    EXPECT_EQ(cp437FromUnicode(cp437Glyph(c)), c) << "code " << code;
  }
  EXPECT_EQ(cp437FromUnicode(U'\u03B2'), 225);  // beta looks like the sharp s
  EXPECT_EQ(cp437FromUnicode(U'\u20AC'), std::nullopt);
  EXPECT_EQ(cp437FromUnicode(U'\u0100'), std::nullopt);
}

TEST(Cp437, Utf8FormsOfOneTwoAndThreeBytes) {
  EXPECT_EQ(cp437Utf8('A'), "A");
  EXPECT_EQ(cp437Utf8(0), " ");
  EXPECT_EQ(cp437Utf8(130), "\xc3\xa9");
  EXPECT_EQ(cp437Utf8(219), "\xe2\x96\x88");
  std::string out;
  appendUtf8(out, U'\U0001F600');
  EXPECT_EQ(out, "\xf0\x9f\x98\x80");
}

}  // namespace
}  // namespace korvane
