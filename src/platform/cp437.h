// platform: the PC character set (code page 437), its Unicode glyphs and the
// character sets a terminal may use.
//
// One table gives the glyph of each of the 256 codes; the UTF-8 form of every glyph
// and the reverse map from Unicode back to a code are derived from it. A terminal whose
// character set is not UTF-8 gets each glyph it can show in its own byte and, for the
// rest, the ASCII character of one stand-in table. The character sets and the UTF-8
// codec are base's (charset.h, utf8.h). Calls base only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/charset.h"
#include "base/utf8.h"

namespace korvane {

// The glyph of `code` as UTF-8 bytes, ready to send to a terminal.
std::string_view cp437Utf8(std::uint8_t code);

// The code whose glyph is `c`, or nothing when code page 437 has no such glyph. A few
// characters that look the same as a code page 437 glyph (Greek small beta for the
// sharp s at 225, Greek small mu for the micro sign at 230) give that glyph's code.
std::optional<std::uint8_t> cp437FromUnicode(char32_t c);

// Codes whose glyph is empty: 0, the space and 255 (the non-breaking space).
constexpr bool cp437IsBlank(std::uint8_t code) { return code == 0 || code == ' ' || code == 255; }

// The bytes that show the glyph of `code` in `charset`: its UTF-8 form, its byte in
// Latin-1 or Latin-9 when that set has the glyph, otherwise the ASCII stand-in.
std::string_view cp437Encoded(std::uint8_t code, Charset charset);

// The Unicode character of byte `b` (0x80 or above) of a single-byte `charset`, or
// nothing for a byte that is no character there (C1 controls, any byte in ASCII).
std::optional<char32_t> charsetCharacter(std::uint8_t b, Charset charset);

}  // namespace korvane
