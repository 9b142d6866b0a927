// The key decoder on arbitrary bytes.
//
// Input: one byte of set-up (bit 0: the bytes come from a pipe, not a terminal; bit 1:
// the terminal's character set is Latin-1, not UTF-8; the byte also seeds the sizes of
// the pieces the bytes arrive in), then the bytes.
//
// Rules: every key is a character key with a code from 1 to 255 or a special key with
// a scan code other than 0; the bytes held back for an unfinished sequence stay few;
// how the bytes are cut into pieces changes nothing (the same keys, the same bytes
// held); once the held bytes are resolved none stays held. Without Esc, every byte is
// its own key: a character key with its code, NUL Ctrl+2, and from a terminal DEL is
// Backspace while from a pipe a line feed after a carriage return belongs to its ENTER
// (for a UTF-8 terminal only ASCII is checked so, UTF-8 being read as glyphs; in Latin-1
// a byte of 0x80 or above is the key of its character's glyph, or nothing).
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "fuzz_check.h"

namespace {

using korvane::Key;
using korvane::KeyDecoder;
using korvane::KeyKind;
using korvane::KeySource;

// No terminal sends a key sequence this long; the decoder must not hold more.
constexpr std::size_t kMostHeld = 64;

void checkKeys(const std::deque<Key>& keys) {
  for (const Key& k : keys) {
    FUZZ_REQUIRE(k.kind == KeyKind::Char || k.kind == KeyKind::Special || k.kind == KeyKind::Break);
    if (k.kind != KeyKind::Break) FUZZ_REQUIRE(k.code != 0);
  }
}

std::deque<Key> decodeWhole(KeySource source, std::string_view bytes, KeyDecoder& d) {
  d.source = source;
  std::deque<Key> keys;
  korvane::feedBytes(d, bytes, keys);
  FUZZ_REQUIRE(d.held.size() <= kMostHeld);
  return keys;
}

// The same bytes in pieces of 1 to 8 bytes, their sizes from a small generator.
std::deque<Key> decodeInPieces(KeySource source, std::string_view bytes, std::uint32_t seed, KeyDecoder& d) {
  d.source = source;
  std::deque<Key> keys;
  for (std::size_t at = 0; at < bytes.size();) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t piece = std::min<std::size_t>(1 + (seed >> 16) % 8, bytes.size() - at);
    korvane::feedBytes(d, bytes.substr(at, piece), keys);
    FUZZ_REQUIRE(d.held.size() <= kMostHeld);
    at += piece;
  }
  return keys;
}

// The keys of bytes without Esc.
std::vector<Key> plainKeys(KeySource source, std::string_view bytes) {
  std::vector<Key> keys;
  bool afterCarriageReturn = false;
  for (char ch : bytes) {
    const auto c = static_cast<std::uint8_t>(ch);
    if (source == KeySource::Terminal && c >= 0x80) {
      const auto glyph = korvane::cp437FromUnicode(c);
      if (c >= 0xA0 && glyph) keys.push_back(korvane::charKey(*glyph));
    } else if (c == 0) keys.push_back(korvane::specialKey(korvane::scan::ctrl2));
    else if (source == KeySource::Pipe && c == '\n') {
      if (!afterCarriageReturn) keys.push_back(korvane::charKey(korvane::ch::enter));
    } else if (source == KeySource::Terminal && c == 0x7F) keys.push_back(korvane::charKey(korvane::ch::backspace));
    else keys.push_back(korvane::charKey(c));
    afterCarriageReturn = source == KeySource::Pipe && c == '\r';
  }
  return keys;
}

bool checkedPlainly(KeySource source, korvane::Charset charset, std::string_view bytes) {
  for (char ch : bytes) {
    const auto c = static_cast<std::uint8_t>(ch);
    if (c == 0x1B || (source == KeySource::Terminal && charset == korvane::Charset::Utf8 && c >= 0x80)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const KeySource source = (data[0] & 1) != 0 ? KeySource::Pipe : KeySource::Terminal;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  KeyDecoder whole, pieces;
  const korvane::Charset charset = (data[0] & 2) != 0 ? korvane::Charset::Latin1 : korvane::Charset::Utf8;
  whole.charset = pieces.charset = charset;
  std::deque<Key> keys = decodeWhole(source, bytes, whole);
  std::deque<Key> pieceKeys = decodeInPieces(source, bytes, data[0], pieces);
  checkKeys(keys);
  FUZZ_REQUIRE(keys == pieceKeys);
  FUZZ_REQUIRE(whole.held == pieces.held);

  korvane::resolveHeldBytes(whole, keys);
  FUZZ_REQUIRE(!korvane::holdsBytes(whole));
  checkKeys(keys);
  if (checkedPlainly(source, charset, bytes)) {
    const std::vector<Key> expected = plainKeys(source, bytes);
    FUZZ_REQUIRE(std::vector<Key>(keys.begin(), keys.end()) == expected);
  }
  return 0;
}
