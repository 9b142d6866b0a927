// platform: the PC character set (code page 437) and its Unicode glyphs.
//
// One table gives the glyph of each of the 256 codes; the UTF-8 form of every glyph
// and the reverse map from Unicode back to a code are derived from it. Calls nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// The Unicode character that shows the glyph of `code`. Code 0 shows blank.
char32_t cp437Glyph(std::uint8_t code);

// The glyph of `code` as UTF-8 bytes, ready to send to a terminal.
std::string_view cp437Utf8(std::uint8_t code);

// The code whose glyph is `c`, or nothing when code page 437 has no such glyph. A few
// characters that look the same as a code page 437 glyph (Greek small beta for the
// sharp s at 225, Greek small mu for the micro sign at 230) give that glyph's code.
std::optional<std::uint8_t> cp437FromUnicode(char32_t c);

// Codes whose glyph is empty: 0, the space and 255 (the non-breaking space).
constexpr bool cp437IsBlank(std::uint8_t code) { return code == 0 || code == ' ' || code == 255; }

// Appends the UTF-8 form of `c` (which must be a Unicode scalar value).
void appendUtf8(std::string& out, char32_t c);

}  // namespace korvane
