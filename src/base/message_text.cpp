#include "base/message_text.h"

#include "base/utf8.h"

namespace korvane {

namespace {

// The marks and overrides that reorder the text around them (U+202E turns the rest of
// a line backwards), which a terminal acts on instead of showing.
bool reordersTheLine(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::size_t shownLength(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x20 || byte == 0x7F) return 0;
  const Utf8Decoded d = decodeUtf8(text.substr(at));
  const bool c1 = d.code >= 0x80 && d.code < 0xA0;
  return d.kind == Utf8Decoded::Kind::Whole && !c1 && !reordersTheLine(d.code) ? d.length : 0;
}

namespace {

template <class Other>
std::string shown(std::string_view text, Other other) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = shownLength(text, i);
    if (length == 0) {
      other(out, static_cast<unsigned char>(text[i]));
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}

}  // namespace

std::string messageText(std::string_view text) {
  return shown(text, [](std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\t') {
      out += "\\t";
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  });
}

std::string drawnText(std::string_view text) {
  return shown(text, [](std::string& out, unsigned char) { out += '?'; });
}

}  // namespace korvane
