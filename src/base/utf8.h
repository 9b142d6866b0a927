// base: the one UTF-8 codec: a character to its bytes, and the bytes at the start of
// a text to the character they hold, with what to do when they hold none.
// Every layer that reads or writes UTF-8 uses it (the glyphs and keys of the terminal,
// the charts' cells). Calls nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

// The UTF-8 form of a character: at most four bytes.
struct Utf8Bytes {
  std::array<char, 4> bytes{};
  std::uint8_t length = 0;
  constexpr std::string_view view() const { return {bytes.data(), length}; }
};

// The UTF-8 form of `c`, which must be a Unicode scalar value.
constexpr Utf8Bytes encodeUtf8(char32_t c) {
  Utf8Bytes g;
  auto put = [&g](char32_t v) { g.bytes[g.length++] = static_cast<char>(v); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
  return g;
}

// Appends the UTF-8 form of `c` (which must be a Unicode scalar value).
inline void appendUtf8(std::string& out, char32_t c) { out.append(encodeUtf8(c).view()); }

// Whether `byte` continues a character (10xxxxxx) rather than starting one: a text is
// cut only before a byte that starts one.
constexpr bool isUtf8Continuation(char byte) { return (static_cast<std::uint8_t>(byte) & 0xC0) == 0x80; }

// What the bytes at the start of a text hold.
struct Utf8Decoded {
  enum class Kind : std::uint8_t {
    Whole,    // the character `code`, in `length` bytes
    Partial,  // the text ends after `length` bytes that may still begin a character
    Invalid,  // the first `length` bytes begin no character: a reader drops them
  };
  Kind kind;
  char32_t code = 0;
  std::size_t length = 0;
};

// The character at the start of `text` (which is not empty). Only the shortest form of
// a Unicode scalar value is a character: an overlong form, a surrogate or a value
// beyond U+10FFFF is invalid in all its bytes; a stray continuation byte, a lead byte
// that no character has or a lead byte cut short by another is invalid up to there.
constexpr Utf8Decoded decodeUtf8(std::string_view text) {
  using Kind = Utf8Decoded::Kind;
  const auto byte = [&text](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return {Kind::Whole, lead, 1};
  std::size_t length = 0;
  char32_t c = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
  } else {
    return {Kind::Invalid, 0, 1};
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (k == text.size()) return {Kind::Partial, 0, k};
    if ((byte(k) & 0xC0) != 0x80) return {Kind::Invalid, 0, k};
    c = (c << 6) | (byte(k) & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool valid = c >= kSmallest[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
  return valid ? Utf8Decoded{Kind::Whole, c, length} : Utf8Decoded{Kind::Invalid, 0, length};
}

}  // namespace korvane
