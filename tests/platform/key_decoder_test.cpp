#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

std::vector<Key> decode(KeySource source, std::string_view bytes, bool resolve = false) {
  KeyDecoder d;
  d.source = source;
  std::deque<Key> keys;
  feedBytes(d, bytes, keys);
  if (resolve) resolveHeldBytes(d, keys);
  return {keys.begin(), keys.end()};
}

// Feeds the bytes in two pieces split at `at`, as a sequence arriving in two reads.
std::vector<Key> decodeSplit(KeySource source, std::string_view bytes, std::size_t at) {
  KeyDecoder d;
  d.source = source;
  std::deque<Key> keys;
  feedBytes(d, bytes.substr(0, at), keys);
  feedBytes(d, bytes.substr(at), keys);
  return {keys.begin(), keys.end()};
}

struct Case {
  const char* bytes;
  Key key;
};

Key sp(std::uint8_t code) { return specialKey(code); }
Key chr(std::uint8_t code) { return charKey(code); }

// What xterm, VTE, kitty, tmux, GNU screen and the Linux console send for each key.
const Case kTerminalCases[] = {
    // Cursor keys: normal and application mode, with Shift (the PC gives the plain key)
    // and Ctrl, in the "1;mod" and the older "mod" forms.
    {"\x1b[A", sp(scan::up)}, {"\x1b[B", sp(scan::down)}, {"\x1b[C", sp(scan::right)},
    {"\x1b[D", sp(scan::left)}, {"\x1bOA", sp(scan::up)}, {"\x1bOD", sp(scan::left)},
    {"\x1b[1;2D", sp(scan::left)}, {"\x1b[1;5D", sp(scan::ctrlLeft)}, {"\x1b[1;5C", sp(scan::ctrlRight)},
    {"\x1b[1;5A", sp(scan::ctrlUp)}, {"\x1b[1;5B", sp(scan::ctrlDown)}, {"\x1b[5D", sp(scan::ctrlLeft)},
    {"\x1bO5C", sp(scan::ctrlRight)}, {"\x1b[1;6D", sp(scan::ctrlLeft)},
    // Home and End in their CSI, SS3 and CSI ~ forms; the editing keys.
    {"\x1b[H", sp(scan::home)}, {"\x1b[F", sp(scan::end)}, {"\x1bOH", sp(scan::home)},
    {"\x1bOF", sp(scan::end)}, {"\x1b[1~", sp(scan::home)}, {"\x1b[7~", sp(scan::home)},
    {"\x1b[4~", sp(scan::end)}, {"\x1b[8~", sp(scan::end)}, {"\x1b[2~", sp(scan::ins)},
    {"\x1b[3~", sp(scan::del)}, {"\x1b[5~", sp(scan::pgUp)}, {"\x1b[6~", sp(scan::pgDn)},
    {"\x1b[1;5H", sp(scan::ctrlHome)}, {"\x1b[1;5F", sp(scan::ctrlEnd)}, {"\x1b[1;5~", sp(scan::ctrlHome)},
    {"\x1b[4;5~", sp(scan::ctrlEnd)}, {"\x1b[5;5~", sp(scan::ctrlPgUp)}, {"\x1b[6;5~", sp(scan::ctrlPgDn)},
    {"\x1b[2;5~", sp(scan::ctrlIns)}, {"\x1b[3;5~", sp(scan::ctrlDel)}, {"\x1b[3;2~", sp(scan::del)},
    // Function keys: SS3 P-S, CSI 11~-24~, the Linux console's ESC [ [ A-E, and their
    // Shift, Ctrl and Alt forms.
    {"\x1bOP", sp(59)}, {"\x1bOQ", sp(60)}, {"\x1bOR", sp(61)}, {"\x1bOS", sp(62)},
    {"\x1b[11~", sp(59)}, {"\x1b[12~", sp(60)}, {"\x1b[13~", sp(61)}, {"\x1b[14~", sp(62)},
    {"\x1b[15~", sp(63)}, {"\x1b[17~", sp(64)}, {"\x1b[18~", sp(65)}, {"\x1b[19~", sp(66)},
    {"\x1b[20~", sp(67)}, {"\x1b[21~", sp(68)}, {"\x1b[23~", sp(scan::f11)}, {"\x1b[24~", sp(scan::f12)},
    {"\x1b[[A", sp(59)}, {"\x1b[[B", sp(60)}, {"\x1b[[C", sp(61)}, {"\x1b[[D", sp(62)}, {"\x1b[[E", sp(63)},
    {"\x1b[1;2P", sp(scan::shiftF1)}, {"\x1b[1;5P", sp(scan::ctrlF1)}, {"\x1b[1;3P", sp(scan::altF1)},
    {"\x1bO2P", sp(scan::shiftF1)}, {"\x1b[1;5S", sp(97)}, {"\x1b[15;2~", sp(88)}, {"\x1b[21;2~", sp(93)},
    {"\x1b[21;5~", sp(103)}, {"\x1b[21;3~", sp(113)}, {"\x1b[23;2~", sp(scan::shiftF11)},
    {"\x1b[24;5~", sp(scan::ctrlF12)}, {"\x1b[23;3~", sp(scan::altF11)}, {"\x1b[24;3~", sp(scan::altF12)},
    {"\x1b[17;7~", sp(109)},  // Ctrl+Alt+F6: Alt wins, as on the PC
    {"\x1b[Z", sp(scan::shiftTab)},
    // Alt with letters (either case), digits, hyphen and equals.
    {"\x1bq", sp(scan::altQ)}, {"\x1bp", sp(scan::altP)}, {"\x1b" "a", sp(scan::altA)}, {"\x1bl", sp(scan::altL)},
    {"\x1bz", sp(scan::altZ)}, {"\x1bm", sp(scan::altM)}, {"\x1bM", sp(scan::altM)}, {"\x1b" "1", sp(scan::alt1)},
    {"\x1b" "0", sp(scan::alt0)}, {"\x1b-", sp(scan::altMinus)}, {"\x1b=", sp(scan::altEquals)},
    // Single bytes.
    {"\x7f", chr(ch::backspace)}, {"\x08", chr(ch::backspace)}, {"\r", chr(ch::enter)}, {"\n", chr(ch::ctrlJ)},
    {"\t", chr(ch::tab)}, {"\x03", chr(ch::ctrlC)}, {"\x01", chr(1)}, {"\x1a", chr(26)}, {"a", chr('a')},
    {"~", chr('~')},
    // UTF-8 back to the code page 437 code of the same glyph.
    {"\xc3\xa9", chr(130)}, {"\xe2\x96\x88", chr(219)}, {"\xe2\x98\xba", chr(1)}, {"\xc3\x9f", chr(225)},
    {"\xce\xb2", chr(225)}, {"\xe2\x8c\x82", chr(127)}, {"\xc2\xa0", chr(255)}, {"\xc2\xb0", chr(248)},
};

TEST(KeyDecoder, TerminalSequencesGiveTheirPcKeysWholeAndSplitAtEveryByte) {
  for (const Case& c : kTerminalCases) {
    const std::string bytes = c.bytes;
    const std::vector<Key> expected = {c.key};
    EXPECT_EQ(decode(KeySource::Terminal, bytes), expected) << "bytes: " << testing::PrintToString(bytes);
    for (std::size_t at = 1; at < bytes.size(); ++at)
      EXPECT_EQ(decodeSplit(KeySource::Terminal, bytes, at), expected)
          << "bytes: " << testing::PrintToString(bytes) << " split at " << at;
  }
}

TEST(KeyDecoder, ByteZeroIsCtrlTwoFromTerminalAndPipe) {
  const std::vector<Key> expected = {sp(scan::ctrl2)};
  EXPECT_EQ(decode(KeySource::Terminal, std::string_view("\0", 1)), expected);
  EXPECT_EQ(decode(KeySource::Pipe, std::string_view("\0", 1)), expected);
}

TEST(KeyDecoder, KeysInARowKeepTheirOrder) {
  const std::vector<Key> expected = {chr('a'), sp(scan::up), chr(130), sp(scan::f12), chr('z'), chr(ch::enter)};
  EXPECT_EQ(decode(KeySource::Terminal, "a\x1b[A\xc3\xa9\x1b[24~z\r"), expected);
}

TEST(KeyDecoder, LoneEscWaitsThenBecomesTheEscKey) {
  KeyDecoder d;
  std::deque<Key> keys;
  feedBytes(d, "\x1b", keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(holdsBytes(d));
  resolveHeldBytes(d, keys);
  EXPECT_EQ(std::vector<Key>(keys.begin(), keys.end()), std::vector<Key>{chr(ch::esc)});
  EXPECT_FALSE(holdsBytes(d));
}

TEST(KeyDecoder, HeldBytesResolveToWhatTheyAreSoFar) {
  // Alt+O is a PC key; Alt+[ and an unfinished sequence are not.
  EXPECT_EQ(decode(KeySource::Terminal, "\x1bO", true), std::vector<Key>{sp(24)});
  EXPECT_EQ(decode(KeySource::Terminal, "\x1b[", true), std::vector<Key>{});
  EXPECT_EQ(decode(KeySource::Terminal, "\x1b[1;5", true), std::vector<Key>{});
  EXPECT_EQ(decode(KeySource::Terminal, "\xe2\x96", true), std::vector<Key>{});
}

TEST(KeyDecoder, EscBeforeAByteThatStartsNoSequenceIsEscAtOnce) {
  EXPECT_EQ(decode(KeySource::Terminal, "\x1b\x1b[A"), (std::vector<Key>{chr(ch::esc), sp(scan::up)}));
  EXPECT_EQ(decode(KeySource::Terminal, "\x1b\r"), (std::vector<Key>{chr(ch::esc), chr(ch::enter)}));
  EXPECT_EQ(decode(KeySource::Terminal, "\x1b\xc3\xa9"), (std::vector<Key>{chr(ch::esc), chr(130)}));
}

TEST(KeyDecoder, UnknownAndMalformedSequencesAreDroppedWhole) {
  const char* const dropped[] = {
      "\x1b[99~",        "\x1b[?1;2c",     "\x1b[200~",     "\x1b[1;5u",     "\x1b[<0;10;5M",
      "\x1b[[Z",         "\x1b!",          "\x1b[E",        "\x1bOM",        "\x1b[1;2;3D",
      "\x1b[1:5D",       "\x1b[25~",       "\x1b[I",        "\x1b[12345678~",
      "\x1b[1111111111111111111111111111111111111111~",
      "\xe2\x82\xac",    // the euro sign has no code page 437 glyph
      "\xf0\x9f\x98\x80",  // nor has an emoji
      "\xc0\xaf",        // an overlong form
      "\xed\xa0\x80",    // a surrogate
      "\x80",            // a lone continuation byte
  };
  for (const char* bytes : dropped) {
    const std::string input = std::string(bytes) + "x";
    EXPECT_EQ(decode(KeySource::Terminal, input), std::vector<Key>{chr('x')}) << testing::PrintToString(input);
    for (std::size_t at = 1; at < input.size(); ++at)
      EXPECT_EQ(decodeSplit(KeySource::Terminal, input, at), std::vector<Key>{chr('x')})
          << testing::PrintToString(input) << " split at " << at;
  }
}

TEST(KeyDecoder, ASequenceCutByAControlByteIsDroppedAndTheByteKept) {
  EXPECT_EQ(decode(KeySource::Terminal, "\x1b[1\r"), std::vector<Key>{chr(ch::enter)});
  EXPECT_EQ(decode(KeySource::Terminal, "\xc3\r"), std::vector<Key>{chr(ch::enter)});
  EXPECT_EQ(decode(KeySource::Terminal, "\x1bO\r"), (std::vector<Key>{sp(24), chr(ch::enter)}));
}

TEST(KeyDecoder, PipeBytesAreTheCharacterCodesAndLineEndsAreEnter) {
  const std::vector<Key> enter = {chr(ch::enter)};
  EXPECT_EQ(decode(KeySource::Pipe, "\n"), enter);
  EXPECT_EQ(decode(KeySource::Pipe, "\r\n"), enter);
  EXPECT_EQ(decode(KeySource::Pipe, "\r"), enter);
  EXPECT_EQ(decodeSplit(KeySource::Pipe, "\r\n", 1), enter);
  EXPECT_EQ(decode(KeySource::Pipe, "\r\r\n\n"), (std::vector<Key>{chr(13), chr(13), chr(13)}));
  EXPECT_EQ(decode(KeySource::Pipe, "g\r\n40\n"), (std::vector<Key>{chr('g'), chr(13), chr('4'), chr('0'), chr(13)}));
  // No UTF-8 decoding: each byte is its own code.
  EXPECT_EQ(decode(KeySource::Pipe, "\xc3\xa9\x82\x7f"), (std::vector<Key>{chr(0xC3), chr(0xA9), chr(130), chr(127)}));
}

TEST(KeyDecoder, PipeStillDecodesEscapeSequencesWithoutTiming) {
  EXPECT_EQ(decode(KeySource::Pipe, "\x1b[A\x1b[1;5D\x1bOP"),
            (std::vector<Key>{sp(scan::up), sp(scan::ctrlLeft), sp(59)}));
  EXPECT_EQ(decode(KeySource::Pipe, "\x1b\n"), (std::vector<Key>{chr(ch::esc), chr(ch::enter)}));
  EXPECT_EQ(decode(KeySource::Pipe, "\x1bx"), std::vector<Key>{sp(45)});
  // A lone Esc at the end of what has come waits for the next byte, or the end.
  EXPECT_EQ(decode(KeySource::Pipe, "a\x1b"), std::vector<Key>{chr('a')});
  EXPECT_EQ(decode(KeySource::Pipe, "a\x1b", true), (std::vector<Key>{chr('a'), chr(ch::esc)}));
}

// In a single-byte locale a byte of 0xA0 or above is one character; C1 controls and
// characters without a code page 437 glyph are dropped. ASCII still reads UTF-8.
TEST(KeyDecoder, TerminalBytesInTheLocalesCharacterSet) {
  auto decodeIn = [](Charset charset, std::string_view bytes) {
    KeyDecoder d;
    d.charset = charset;
    std::deque<Key> keys;
    feedBytes(d, bytes, keys);
    resolveHeldBytes(d, keys);
    return std::vector<Key>(keys.begin(), keys.end());
  };
  EXPECT_EQ(decodeIn(Charset::Latin1, "\xe9\xbd\xa7" "a\x85\xa4\xc3\xa9"),
            (std::vector<Key>{chr(130), chr(171), chr(21), chr('a')}));
  // Latin-9: the euro sign and the oe ligature have no glyph; the byte of the half
  // (0xBD in Latin-1) is one of them.
  EXPECT_EQ(decodeIn(Charset::Latin9, "\xe9\xbd\xa4\xb0"), (std::vector<Key>{chr(130), chr(248)}));
  EXPECT_EQ(decodeIn(Charset::Ascii, "\xc3\xa9\xe9" "b"), (std::vector<Key>{chr(130), chr('b')}));
  EXPECT_EQ(decodeIn(Charset::Latin1, "\x1b[A\x1b\xe9"), (std::vector<Key>{sp(scan::up), chr(ch::esc), chr(130)}));
}

}  // namespace
}  // namespace korvane
