// Test support: code page 437's glyphs as the tests, fuzz targets and benchmarks compare
// a terminal's cells with them, taken from what the program sends (its UTF-8 form and
// its byte in ASCII), so that nothing of the program exists only for them.
#pragma once

#include <cstdint>

#include "base/utf8.h"
#include "platform/cp437.h"

namespace korvane {

// The Unicode character that shows the glyph of `code`. Code 0 shows blank.
inline char32_t cp437Glyph(std::uint8_t code) { return decodeUtf8(cp437Utf8(code)).code; }

// The ASCII character that stands in for the glyph of `code` where the terminal's
// character set has no such glyph. Codes 32-126 are themselves.
inline char cp437AsciiStandIn(std::uint8_t code) { return cp437Encoded(code, Charset::Ascii)[0]; }

}  // namespace korvane
