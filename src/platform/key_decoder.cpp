#include "platform/key_decoder.h"

#include <array>
#include <optional>

#include "base/utf8.h"
#include "platform/cp437.h"

namespace korvane {

namespace {

constexpr char kEsc = '\x1b';
// A sequence longer than this is not one any terminal sends for a key: drop it.
constexpr std::size_t kLongestSequence = 32;

// The special keys that terminals send sequences for, and their PC scan codes plain and
// with Shift, Ctrl or Alt (0: the PC keyboard has no such key). With several modifiers
// Alt wins over Ctrl and Ctrl over Shift.
enum class Named : std::uint8_t {
  Up, Down, Right, Left, Home, End, Ins, Del, PgUp, PgDn,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

struct Scans {
  std::uint8_t plain, shift, ctrl, alt;
};

constexpr Scans kScans[] = {
    {scan::up, scan::up, scan::ctrlUp, 0},
    {scan::down, scan::down, scan::ctrlDown, 0},
    {scan::right, scan::right, scan::ctrlRight, 0},
    {scan::left, scan::left, scan::ctrlLeft, 0},
    {scan::home, scan::home, scan::ctrlHome, 0},
    {scan::end, scan::end, scan::ctrlEnd, 0},
    {scan::ins, scan::ins, scan::ctrlIns, 0},
    {scan::del, scan::del, scan::ctrlDel, 0},
    {scan::pgUp, scan::pgUp, scan::ctrlPgUp, 0},
    {scan::pgDn, scan::pgDn, scan::ctrlPgDn, 0},
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},  {62, 87, 97, 107},
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110}, {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113},
    {scan::f11, scan::shiftF11, scan::ctrlF11, scan::altF11},
    {scan::f12, scan::shiftF12, scan::ctrlF12, scan::altF12},
};
static_assert(std::size(kScans) == static_cast<std::size_t>(Named::F12) + 1);

// The final letter of CSI and SS3 sequences (ESC [ A, ESC O P, ESC [ 1 ; 5 D).
struct LetterKey {
  char final;
  Named key;
};
constexpr LetterKey kLetterKeys[] = {
    {'A', Named::Up},   {'B', Named::Down}, {'C', Named::Right}, {'D', Named::Left},
    {'H', Named::Home}, {'F', Named::End},  {'P', Named::F1},    {'Q', Named::F2},
    {'R', Named::F3},   {'S', Named::F4},
};

// The number of CSI ~ sequences (ESC [ 3 ~, ESC [ 15 ; 2 ~). 1/7 and 4/8 are Home and
// End in the VT220, GNU screen, tmux and rxvt forms.
struct TildeKey {
  int number;
  Named key;
};
constexpr TildeKey kTildeKeys[] = {
    {1, Named::Home},  {2, Named::Ins},  {3, Named::Del},  {4, Named::End},  {5, Named::PgUp},
    {6, Named::PgDn},  {7, Named::Home}, {8, Named::End},  {11, Named::F1},  {12, Named::F2},
    {13, Named::F3},   {14, Named::F4},  {15, Named::F5},  {17, Named::F6},  {18, Named::F7},
    {19, Named::F8},   {20, Named::F9},  {21, Named::F10}, {23, Named::F11}, {24, Named::F12},
};

// Alt with a letter, a digit, the hyphen or the equals key: ESC and the character.
// The PC numbers the letters by their place on the keyboard.
struct AltRow {
  std::string_view keys;
  std::uint8_t firstScan;
};
constexpr AltRow kAltRows[] = {
    {"qwertyuiop", scan::altQ}, {"asdfghjkl", scan::altA}, {"zxcvbnm", scan::altZ},
    {"1234567890", scan::alt1}, {"-", scan::altMinus},     {"=", scan::altEquals},
};

enum class Outcome : std::uint8_t { Key, Drop, NeedMore };

struct Match {
  Outcome outcome;
  std::size_t length = 0;  // bytes used up (Key, Drop)
  Key key{};
  bool skipRest = false;  // Drop: the sequence goes on past what has come; drop that too
};

Match keyOf(std::size_t length, Key key) { return {Outcome::Key, length, key}; }
Match dropOf(std::size_t length) { return {Outcome::Drop, length, {}}; }
constexpr Match kNeedMore{Outcome::NeedMore};

std::uint8_t byteAt(std::string_view b, std::size_t i) { return static_cast<std::uint8_t>(b[i]); }

// Xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8, taken as Alt).
Match namedKey(std::size_t length, Named key, int modifier) {
  const Scans& s = kScans[static_cast<std::size_t>(key)];
  const int bits = modifier > 1 ? (modifier - 1) & 15 : 0;
  std::uint8_t code = s.plain;
  if (bits & (2 | 8))
    code = s.alt;
  else if (bits & 4)
    code = s.ctrl;
  else if (bits & 1)
    code = s.shift;
  return code == 0 ? dropOf(length) : keyOf(length, specialKey(code));
}

// Up to two numeric parameters "p1;p2"; empty ones stay 0. Anything else (private
// markers, sub-parameters, intermediates) makes a sequence this decoder does not know.
struct Params {
  int count = 0;
  std::array<int, 2> value{};
};
std::optional<Params> parseParams(std::string_view body) {
  Params p;
  if (body.empty()) return p;
  p.count = 1;
  for (char c : body) {
    if (c == ';') {
      if (p.count == 2) return std::nullopt;
      ++p.count;
    } else if (c >= '0' && c <= '9') {
      int& v = p.value[p.count - 1];
      if (v > 9999) return std::nullopt;
      v = v * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  return p;
}

// ESC [ body final, or ESC O body final: the letter forms take "", "mod" or "1;mod".
Match letterSequence(std::size_t length, const Params& p, char final) {
  for (const LetterKey& k : kLetterKeys) {
    if (k.final != final) continue;
    const int modifier = p.count == 2 ? p.value[1] : p.value[0];
    return namedKey(length, k.key, modifier);
  }
  return dropOf(length);
}

Match interpretCsi(std::size_t length, std::string_view body, char final) {
  const std::optional<Params> p = parseParams(body);
  if (!p) return dropOf(length);
  if (final == 'Z') return keyOf(length, specialKey(scan::shiftTab));
  if (final != '~') return letterSequence(length, *p, final);
  for (const TildeKey& k : kTildeKeys)
    if (p->count >= 1 && k.number == p->value[0]) return namedKey(length, k.key, p->value[1]);
  return dropOf(length);
}

bool isSequenceBody(std::uint8_t c) { return c >= 0x20 && c <= 0x3F; }
bool isSequenceFinal(std::uint8_t c) { return c >= 0x40 && c <= 0x7E; }

// The body and final byte of a CSI or SS3 sequence starting at `start`. A byte that can
// stand in no sequence ends it as malformed: what came before is dropped and that byte
// is decoded afresh.
template <typename Interpret>
Match sequenceFrom(std::string_view b, std::size_t start, bool final, Interpret interpret) {
  std::size_t j = start;
  while (j < b.size() && isSequenceBody(byteAt(b, j))) ++j;
  if (j == b.size() && j >= kLongestSequence && !final) return Match{Outcome::Drop, j, {}, true};
  if (j == b.size()) return final ? dropOf(j) : kNeedMore;
  if (!isSequenceFinal(byteAt(b, j))) return dropOf(j);
  if (j >= kLongestSequence) return dropOf(j + 1);
  return interpret(j + 1, b.substr(start, j - start), b[j]);
}

// The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
Match linuxFunctionKey(std::string_view b, bool final) {
  if (b.size() < 4) return final ? dropOf(b.size()) : kNeedMore;
  const std::uint8_t c = byteAt(b, 3);
  if (c >= 'A' && c <= 'E') return namedKey(4, static_cast<Named>(static_cast<int>(Named::F1) + (c - 'A')), 1);
  return dropOf(c >= 0x20 && c <= 0x7E ? 4 : 3);
}

Match csiSequence(std::string_view b, bool final) {
  if (b.size() == 2) return final ? dropOf(2) : kNeedMore;  // Alt+[ is no PC key
  if (b[2] == '[') return linuxFunctionKey(b, final);
  return sequenceFrom(b, 2, final, interpretCsi);
}

Match altKey(std::size_t length, std::uint8_t c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<std::uint8_t>(c - 'A' + 'a');
  for (const AltRow& row : kAltRows) {
    const std::size_t at = row.keys.find(static_cast<char>(c));
    if (at != std::string_view::npos) return keyOf(length, specialKey(static_cast<std::uint8_t>(row.firstScan + at)));
  }
  return dropOf(length);  // Alt with another key: not a PC key
}

Match ss3Sequence(std::string_view b, bool final) {
  // ESC O alone, or followed by a byte that starts no sequence, is Alt+O.
  if (b.size() == 2) return final ? altKey(2, 'O') : kNeedMore;
  const std::uint8_t c = byteAt(b, 2);
  if (!isSequenceBody(c) && !isSequenceFinal(c)) return altKey(2, 'O');
  return sequenceFrom(b, 2, final, [](std::size_t length, std::string_view body, char f) {
    const std::optional<Params> p = parseParams(body);
    return p ? letterSequence(length, *p, f) : dropOf(length);
  });
}

Match escapeSequence(std::string_view b, bool final) {
  if (b.size() == 1) return final ? keyOf(1, charKey(ch::esc)) : kNeedMore;
  const std::uint8_t c = byteAt(b, 1);
  if (c == '[') return csiSequence(b, final);
  if (c == 'O') return ss3Sequence(b, final);
  // A control byte, another ESC or a non-ASCII byte after ESC: the Esc key on its own.
  if (c < 0x20 || c > 0x7F) return keyOf(1, charKey(ch::esc));
  return altKey(2, c);
}

// One UTF-8 character from the terminal, as the code page 437 code of its glyph.
Match utf8Character(std::string_view b, bool final) {
  const Utf8Decoded d = decodeUtf8(b);
  if (d.kind == Utf8Decoded::Kind::Partial) return final ? dropOf(d.length) : kNeedMore;
  const std::optional<std::uint8_t> code =
      d.kind == Utf8Decoded::Kind::Whole ? cp437FromUnicode(d.code) : std::nullopt;
  return code ? keyOf(d.length, charKey(*code)) : dropOf(d.length);
}

// One character of a single-byte character set, as the code page 437 code of its glyph.
Match singleByteCharacter(std::uint8_t b, Charset charset) {
  const std::optional<char32_t> c = charsetCharacter(b, charset);
  const std::optional<std::uint8_t> code = c ? cp437FromUnicode(*c) : std::nullopt;
  return code ? keyOf(1, charKey(*code)) : dropOf(1);
}

bool isSingleByte(Charset charset) { return charset == Charset::Latin1 || charset == Charset::Latin9; }

Match nextKey(const KeyDecoder& d, std::string_view b, bool final) {
  const std::uint8_t c = byteAt(b, 0);
  const bool pipe = d.source == KeySource::Pipe;
  if (c == 0) return keyOf(1, specialKey(scan::ctrl2));
  if (c == kEsc) return escapeSequence(b, final);
  if (pipe && c == '\n') return d.afterCarriageReturn ? dropOf(1) : keyOf(1, charKey(ch::enter));
  if (c == 0x7F && !pipe) return keyOf(1, charKey(ch::backspace));
  if (c >= 0x80 && !pipe) return isSingleByte(d.charset) ? singleByteCharacter(c, d.charset) : utf8Character(b, final);
  return keyOf(1, charKey(c));
}

// The rest of a sequence too long to hold: its body bytes and its final byte.
std::size_t skipLongSequence(KeyDecoder& d, std::string_view b) {
  std::size_t j = 0;
  while (j < b.size() && isSequenceBody(byteAt(b, j))) ++j;
  if (j == b.size()) return j;
  d.skippingLongSequence = false;
  return isSequenceFinal(byteAt(b, j)) ? j + 1 : j;
}

void decodeHeld(KeyDecoder& d, std::deque<Key>& keys, bool final) {
  std::size_t at = 0;
  if (d.skippingLongSequence) at = skipLongSequence(d, d.held);
  while (at < d.held.size()) {
    const std::string_view rest = std::string_view(d.held).substr(at);
    const Match m = nextKey(d, rest, final);
    if (m.outcome == Outcome::NeedMore) break;
    d.skippingLongSequence = m.skipRest;
    if (m.outcome == Outcome::Key) keys.push_back(m.key);
    d.afterCarriageReturn = d.source == KeySource::Pipe && m.length == 1 && rest[0] == '\r';
    at += m.length;
  }
  d.held.erase(0, at);
}

}  // namespace

void feedBytes(KeyDecoder& d, std::string_view bytes, std::deque<Key>& keys) {
  d.held.append(bytes);
  decodeHeld(d, keys, false);
}

void resolveHeldBytes(KeyDecoder& d, std::deque<Key>& keys) { decodeHeld(d, keys, true); }

}  // namespace korvane
