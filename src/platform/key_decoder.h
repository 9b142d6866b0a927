// platform: turning the bytes that a terminal or a pipe delivers into PC keys.
//
// The decoder is a record fed bytes; it owns no file descriptor and never waits. It
// tells apart "is the sequence held so far complete?" (answered here, from the bytes
// alone) and "how long do we wait for the rest?" (the caller's business: when no byte
// has come for kEscapeWaitMilliseconds, or the input has ended, it calls
// resolveHeldBytes). Calls: cp437 and base's UTF-8 codec.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace korvane {

// Where the bytes come from. A terminal sends UTF-8 text and the escape sequences of
// its special keys; a pipe's bytes are the character codes themselves, with a line
// feed (or a carriage return and line feed) as ENTER, and escape sequences still
// decoded so that a script can press special keys.
enum class KeySource : std::uint8_t { Terminal, Pipe };

// How long a terminal's lone Esc waits for the byte that would make it the start of a
// sequence.
constexpr int kEscapeWaitMilliseconds = 30;

struct KeyDecoder {
  KeySource source = KeySource::Terminal;
  // The terminal's character set. In Latin-1 and Latin-9 a byte of 0xA0 or above is one
  // character; in UTF-8, and in ASCII (where terminals that ignore the locale still send
  // UTF-8), bytes of 0x80 and above are read as UTF-8. A character without a code page
  // 437 glyph, and a byte that is no character, is dropped.
  Charset charset = Charset::Utf8;
  std::string held;               // the start of a sequence whose end has not come yet
  bool afterCarriageReturn = false;  // pipe: a line feed now belongs to the ENTER before
  bool skippingLongSequence = false;  // the rest of an over-long sequence is being dropped
};

// Decodes `bytes` after the ones already held, appending every complete key to `keys`.
// Bytes that may still become part of a longer sequence are held back.
void feedBytes(KeyDecoder& decoder, std::string_view bytes, std::deque<Key>& keys);

// True while bytes are held back waiting for the rest of a sequence.
inline bool holdsBytes(const KeyDecoder& decoder) { return !decoder.held.empty(); }

// No further byte will come in time (or at all): the held bytes are taken for what they
// are so far. A lone Esc becomes the Esc key, Esc O the Alt+O key; an unfinished
// sequence or UTF-8 character is dropped.
void resolveHeldBytes(KeyDecoder& decoder, std::deque<Key>& keys);

}  // namespace korvane
