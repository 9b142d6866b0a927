#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace korvane {

namespace {

// The glyph of every code, 16 to a line. The control codes 1-31 and 127 have glyphs of
// their own on the PC screen; code 0 is blank.
constexpr std::array<char32_t, 256> kGlyphs = {
    U' ',    U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'\u2302',
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

// Characters typed that are not in the glyph table but look exactly like one of its
// glyphs.
struct Alias {
  char32_t unicode;
  std::uint8_t code;
};
constexpr Alias kAliases[] = {
    {U'\u03B2', 225},  // Greek small beta: the PC's sharp s doubles as beta
    {U'\u03BC', 230},  // Greek small mu: the micro sign
    {U'\u2126', 234},  // ohm sign: Greek capital omega
    {U'\u2211', 228},  // n-ary summation: Greek capital sigma
    {U'\u2208', 238},  // element of: Greek small epsilon
};

constexpr std::array<Utf8Bytes, 256> utf8Table() {
  std::array<Utf8Bytes, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = encodeUtf8(kGlyphs[i]);
  return table;
}
constexpr std::array<Utf8Bytes, 256> kUtf8 = utf8Table();

// Unicode -> code, sorted by Unicode. Code 0 is left out: its blank is the space's.
constexpr std::size_t kReverseSize = 255 + std::size(kAliases);
constexpr std::array<Alias, kReverseSize> reverseTable() {
  std::array<Alias, kReverseSize> table{};
  std::size_t n = 0;
  for (std::size_t code = 1; code < kGlyphs.size(); ++code)
    table[n++] = Alias{kGlyphs[code], static_cast<std::uint8_t>(code)};
  for (const Alias& a : kAliases) table[n++] = a;
  std::sort(table.begin(), table.end(), [](const Alias& a, const Alias& b) { return a.unicode < b.unicode; });
  return table;
}
constexpr std::array<Alias, kReverseSize> kReverse = reverseTable();

// The ASCII stand-in of every code, 16 to a line, for a terminal that cannot show its
// glyph: faces and suits 'o' and '*', arrows their heads, single and double lines '|',
// '-' and '=', every corner and junction '+', the shades '.', ':' and '#', the full
// block and the square '#', the lower half block '_' (the insert cursor), accented
// letters their base letter, Greek letters the Latin one they look like. Codes 32-126
// are themselves.
constexpr char kAsciiStandIns[] =
    " oo*****#o#o+***"  // 0-15    blank, faces, suits, bullets, male, female, notes, sun
    "><|!PS-|^v><L-^v"  // 16-31   triangles, arrows, double exclamation, pilcrow, section
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?"
    "@ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno"
    "pqrstuvwxyz{|}~^"  // 127     house
    "CueaaaaceeeiiiAA"  // 128-143 accented letters
    "EaAooouuyOUcLYPf"  // 144-159 accented letters, cent, pound, yen, peseta, florin
    "aiounNao?--//!<>"  // 160-175 accented letters, ordinals, not signs, halves, quotes
    ".:#|++++++|+++++"  // 176-191 shades, box lines
    "++++-++++++++=++"  // 192-207 box lines
    "+++++++++++#_||\"" // 208-223 box lines, full, lower, left, right and upper blocks
    "aBGpSsutFOOd8fen"  // 224-239 Greek letters, infinity, intersection
    "=+><()/~o..vn2# "; // 240-255 maths signs, degree, dots, root, square, non-breaking space
static_assert(sizeof kAsciiStandIns == 256 + 1, "one stand-in for every code");

// Latin-9 puts these characters where Latin-1 has the eight below them.
constexpr char32_t kLatin9Replaced[] = {0xA4, 0xA6, 0xA8, 0xB4, 0xB8, 0xBC, 0xBD, 0xBE};
constexpr char32_t kLatin9Characters[] = {0x20AC, 0x160, 0x161, 0x17D, 0x17E, 0x152, 0x153, 0x178};

constexpr bool latin9Replaces(char32_t c) {
  return std::find(std::begin(kLatin9Replaced), std::end(kLatin9Replaced), c) != std::end(kLatin9Replaced);
}

// The byte of `c` in a single-byte character set, or 0 when the set has no such
// character. Only the printable range is used: C1 controls are never sent as glyphs.
constexpr std::uint8_t singleByteOf(char32_t c, Charset charset) {
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  if (charset == Charset::Ascii || c < 0xA0 || c > 0xFF) return 0;
  if (charset == Charset::Latin9 && latin9Replaces(c)) return 0;
  return static_cast<std::uint8_t>(c);
}

using SingleByteTable = std::array<char, 256>;
constexpr SingleByteTable singleByteTable(Charset charset) {
  SingleByteTable table{};
  for (std::size_t code = 0; code < table.size(); ++code) {
    const std::uint8_t b = singleByteOf(kGlyphs[code], charset);
    table[code] = b != 0 ? static_cast<char>(b) : kAsciiStandIns[code];
  }
  return table;
}
constexpr SingleByteTable kLatin1 = singleByteTable(Charset::Latin1);
constexpr SingleByteTable kLatin9 = singleByteTable(Charset::Latin9);
constexpr SingleByteTable kAscii = singleByteTable(Charset::Ascii);

}  // namespace

std::string_view cp437Utf8(std::uint8_t code) { return {kUtf8[code].bytes.data(), kUtf8[code].length}; }

std::optional<std::uint8_t> cp437FromUnicode(char32_t c) {
  const auto* it = std::lower_bound(kReverse.begin(), kReverse.end(), c,
                                    [](const Alias& a, char32_t u) { return a.unicode < u; });
  if (it == kReverse.end() || it->unicode != c) return std::nullopt;
  return it->code;
}

std::string_view cp437Encoded(std::uint8_t code, Charset charset) {
  switch (charset) {
    case Charset::Utf8: return cp437Utf8(code);
    case Charset::Latin1: return {&kLatin1[code], 1};
    case Charset::Latin9: return {&kLatin9[code], 1};
    case Charset::Ascii: break;
  }
  return {&kAscii[code], 1};
}

std::optional<char32_t> charsetCharacter(std::uint8_t b, Charset charset) {
  if (b < 0x80) return b;
  if (charset == Charset::Ascii || charset == Charset::Utf8 || b < 0xA0) return std::nullopt;
  if (charset == Charset::Latin9)
    for (std::size_t i = 0; i < std::size(kLatin9Replaced); ++i)
      if (kLatin9Replaced[i] == b) return kLatin9Characters[i];
  return b;
}

}  // namespace korvane
