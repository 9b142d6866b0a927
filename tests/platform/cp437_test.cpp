#include "platform/cp437.h"
#include "support/cp437_glyphs.h"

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

TEST(Cp437, AsciiStandInsArePrintableAndCodes32To126AreThemselves) {
  for (int code = 0; code < 256; ++code) {
    const char c = cp437AsciiStandIn(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(c >= ' ' && c <= '~') << "code " << code;
    if (code >= 32 && code <= 126) {
      EXPECT_EQ(c, code);
    }
    EXPECT_EQ(cp437Encoded(static_cast<std::uint8_t>(code), Charset::Ascii), std::string(1, c));
  }
  // Lines, corners, blocks, arrows, letters.
  const std::pair<int, char> some[] = {{179, '|'}, {196, '-'}, {205, '='}, {201, '+'}, {219, '#'}, {220, '_'},
                                       {176, '.'}, {24, '^'}, {25, 'v'}, {26, '>'}, {27, '<'}, {130, 'e'},
                                       {225, 'B'}, {248, 'o'}, {0, ' '}, {255, ' '}};
  for (const auto& [code, c] : some) EXPECT_EQ(cp437AsciiStandIn(static_cast<std::uint8_t>(code)), c) << code;
}

TEST(Cp437, LatinOneAndNineShowTheirOwnGlyphsAndStandInsForTheRest) {
  struct Case {
    std::uint8_t code;
    std::string_view latin1, latin9;
  };
  const Case cases[] = {
      {'A', "A", "A"},       {130, "\xe9", "\xe9"}, {171, "\xbd", "/"},  {172, "\xbc", "/"},
      {21, "\xa7", "\xa7"},  {248, "\xb0", "\xb0"}, {225, "\xdf", "\xdf"}, {255, "\xa0", "\xa0"},
      {196, "-", "-"},       {219, "#", "#"},       {1, "o", "o"},       {158, "P", "P"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437Encoded(c.code, Charset::Latin1), c.latin1) << int(c.code);
    EXPECT_EQ(cp437Encoded(c.code, Charset::Latin9), c.latin9) << int(c.code);
  }
  // No C1 control is ever sent for a glyph.
  for (int code = 0; code < 256; ++code) {
    const auto b = static_cast<std::uint8_t>(cp437Encoded(static_cast<std::uint8_t>(code), Charset::Latin1)[0]);
    EXPECT_TRUE(b < 0x80 || b >= 0xA0) << code;
  }
  EXPECT_EQ(cp437Encoded(219, Charset::Utf8), "\xe2\x96\x88");
}

TEST(Cp437, CharsetsFromCodesetsAndLocaleNames) {
  const std::pair<const char*, Charset> codesets[] = {
      {"UTF-8", Charset::Utf8},       {"utf8", Charset::Utf8},         {"ISO-8859-1", Charset::Latin1},
      {"iso88591", Charset::Latin1},  {"ISO-8859-15", Charset::Latin9}, {"ANSI_X3.4-1968", Charset::Ascii},
      {"KOI8-R", Charset::Ascii},     {"", Charset::Ascii},            {nullptr, Charset::Ascii},
  };
  for (const auto& [name, charset] : codesets) EXPECT_EQ(charsetFor(name), charset) << (name ? name : "null");
  EXPECT_EQ(charsetForLocaleName("en_GB.UTF-8"), Charset::Utf8);
  EXPECT_EQ(charsetForLocaleName("de_DE.ISO-8859-15@euro"), Charset::Latin9);
  EXPECT_EQ(charsetForLocaleName("fr_FR.ISO8859-1"), Charset::Latin1);
  EXPECT_EQ(charsetForLocaleName("C"), Charset::Ascii);
  EXPECT_EQ(charsetForLocaleName("POSIX"), Charset::Ascii);
  EXPECT_EQ(charsetCharacter(0xE9, Charset::Latin1), U'\u00E9');
  EXPECT_EQ(charsetCharacter(0xA4, Charset::Latin9), U'\u20AC');
  EXPECT_EQ(charsetCharacter(0x85, Charset::Latin1), std::nullopt);
  EXPECT_EQ(charsetCharacter(0xE9, Charset::Ascii), std::nullopt);
}

}  // namespace
}  // namespace korvane
