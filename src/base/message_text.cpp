#include "base/message_text.h"

#include "base/utf8.h"

namespace korvane {

std::size_t shownLength(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x20 || byte == 0x7F) return 0;
  const Utf8Decoded d = decodeUtf8(text.substr(at));
  const bool c1 = d.code >= 0x80 && d.code < 0xA0;
  return d.kind == Utf8Decoded::Kind::Whole && !c1 ? d.length : 0;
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
