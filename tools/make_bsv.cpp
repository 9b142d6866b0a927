// make_bsv: builds an 80 x 25 screen-image file from a text layer and a colour layer,
// and shows a screen-image file in the terminal to check it.
//
//   make_bsv <picture.txt> <picture.colours> <out.bsv>
//   make_bsv --preview <file.bsv>
//
// The text layer is 25 lines of exactly 80 glyphs in UTF-8, each glyph one of the 256
// glyphs of code page 437. The colour layer names its colours first, one line each:
//   = <code> <attribute>  [comment]
// where <code> is one printable character and <attribute> two hex digits, background
// then foreground (1F: white on blue); lines starting with # are comments. Then come
// 25 lines of exactly 80 codes, one per cell. See data/README.md.
//
// Anything else (a wrong number of lines or glyphs, a glyph outside code page 437, an
// accented letter standing alone outside a word, a code without a colour) stops the
// tool with a message naming the line and column, and no output file is left behind.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/renderer.h"

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kBytes = kColumns * kRows * 2;

struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& file, int line, int column, const std::string& what) {
  std::ostringstream out;
  out << file;
  if (line > 0) out << ":" << line;
  if (line > 0 && column > 0) out << ":" << column;
  out << ": " << what;
  throw SourceError(out.str());
}

std::vector<std::string> readLines(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) fail(file, 0, 0, "cannot be read");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Decodes one UTF-8 sequence at `at`, moving `at` past it; nullopt when malformed.
std::optional<char32_t> decodeUtf8(std::string_view s, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(s[at]);
  const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
  if (extra < 0 || s.size() - at < static_cast<std::size_t>(extra) + 1) return std::nullopt;
  char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (next & 0x3F);
  }
  at += static_cast<std::size_t>(extra) + 1;
  return cp;
}

// The accented Latin letters of code page 437 (Ç to Å, É to Ü, á to Ñ).
bool isAccentedLetter(std::uint8_t code) { return (code >= 0x80 && code <= 0x9A) || (code >= 0xA0 && code <= 0xA5); }

bool isLetter(std::uint8_t code) {
  return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || isAccentedLetter(code);
}

// An accented letter belongs in a word. Standing alone it is a picture glyph that came
// into the source through the wrong code page: byte 0xFA read as Latin-1 is ú, where
// code page 437's 0xFA is the dot ·. Code page 437 has ú too (0xA3), so only its place
// shows the mistake.
void checkLoneLetters(const std::string& file, int row, const std::vector<std::uint8_t>& codes,
                      const std::vector<char32_t>& glyphs) {
  for (std::size_t k = 0; k < codes.size(); ++k) {
    if (!isAccentedLetter(codes[k])) continue;
    const bool inWord = (k > 0 && isLetter(codes[k - 1])) || (k + 1 < codes.size() && isLetter(codes[k + 1]));
    if (inWord) continue;
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X ", static_cast<unsigned>(glyphs[k]));
    const std::string text = std::string("glyph ") + hex + std::string(korvane::cp437Utf8(codes[k])) +
                             " stands alone, outside a word: a picture glyph there is its code page 437 form"
                             " (a dot is U+00B7 \u00b7 or U+2219 \u2219)";
    fail(file, row, static_cast<int>(k) + 1, text);
  }
}

// The character codes of the text layer, row by row.
std::vector<std::uint8_t> readTextLayer(const std::string& file) {
  const std::vector<std::string> lines = readLines(file);
  if (lines.size() != kRows)
    fail(file, 0, 0, "has " + std::to_string(lines.size()) + " lines, not 25");
  std::vector<std::uint8_t> out;
  for (int row = 0; row < kRows; ++row) {
    const std::string& line = lines[static_cast<std::size_t>(row)];
    std::vector<std::uint8_t> codes;
    std::vector<char32_t> glyphs;
    int column = 0;
    for (std::size_t at = 0; at < line.size();) {
      ++column;
      const std::optional<char32_t> cp = decodeUtf8(line, at);
      if (!cp) fail(file, row + 1, column, "is not valid UTF-8");
      const std::optional<std::uint8_t> code = korvane::cp437FromUnicode(*cp);
      if (!code) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(*cp));
        fail(file, row + 1, column, std::string("glyph ") + hex + " is not in code page 437");
      }
      codes.push_back(*code);
      glyphs.push_back(*cp);
    }
    if (column != kColumns)
      fail(file, row + 1, 0, "has " + std::to_string(column) + " glyphs, not 80");
    checkLoneLetters(file, row + 1, codes, glyphs);
    out.insert(out.end(), codes.begin(), codes.end());
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "= X hh ..." names the attribute of the code X.
void readLegendLine(const std::string& file, int lineNo, const std::string& line,
                    std::map<char, std::uint8_t>& legend) {
  if (line.size() < 6 || line[1] != ' ' || line[3] != ' ' || line[2] == ' ' ||
      hexDigit(line[4]) < 0 || hexDigit(line[5]) < 0 || (line.size() > 6 && line[6] != ' '))
    fail(file, lineNo, 0, "a colour line reads \"= <code> <two hex digits>\"");
  if (static_cast<unsigned char>(line[2]) > 126) fail(file, lineNo, 3, "a code is one ASCII character");
  if (legend.count(line[2])) fail(file, lineNo, 3, std::string("code '") + line[2] + "' is named twice");
  legend[line[2]] = static_cast<std::uint8_t>(hexDigit(line[4]) << 4 | hexDigit(line[5]));
}

// The attribute bytes of the colour layer, row by row.
std::vector<std::uint8_t> readColourLayer(const std::string& file) {
  const std::vector<std::string> lines = readLines(file);
  std::map<char, std::uint8_t> legend;
  std::size_t first = 0;
  for (; first < lines.size(); ++first) {
    const std::string& line = lines[first];
    if (!line.empty() && line[0] == '#') continue;
    if (!line.empty() && line[0] == '=') {
      readLegendLine(file, static_cast<int>(first) + 1, line, legend);
      continue;
    }
    break;
  }
  if (lines.size() - first != kRows)
    fail(file, 0, 0, "has " + std::to_string(lines.size() - first) + " rows of colour codes, not 25");
  std::vector<std::uint8_t> out;
  for (int row = 0; row < kRows; ++row) {
    const int lineNo = static_cast<int>(first) + row + 1;
    const std::string& line = lines[first + static_cast<std::size_t>(row)];
    if (line.size() != kColumns)
      fail(file, lineNo, 0, "has " + std::to_string(line.size()) + " codes, not 80");
    for (int col = 0; col < kColumns; ++col) {
      const auto found = legend.find(line[static_cast<std::size_t>(col)]);
      if (found == legend.end())
        fail(file, lineNo, col + 1, std::string("code '") + line[static_cast<std::size_t>(col)] + "' has no colour");
      out.push_back(found->second);
    }
  }
  return out;
}

void writeImage(const std::string& file, const std::vector<std::uint8_t>& chars,
                const std::vector<std::uint8_t>& attrs) {
  std::string bytes = {'\xFD', '\x00', '\xB8', '\x00', '\x00',
                       static_cast<char>(kBytes & 0xFF), static_cast<char>(kBytes >> 8)};
  for (std::size_t k = 0; k < chars.size(); ++k) {
    bytes += static_cast<char>(chars[k]);
    bytes += static_cast<char>(attrs[k]);
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::remove(file.c_str());
    fail(file, 0, 0, "cannot be written");
  }
}

// The palette colour as 24-bit colour, exactly as the program's renderer sends it.
std::string ansiColour(int selector, int colour) {
  const korvane::Rgb c = korvane::paletteRgb(colour);
  return "\x1b[" + std::to_string(selector) + ";2;" + std::to_string(c.r) + ";" + std::to_string(c.g) + ";" +
         std::to_string(c.b) + "m";
}

// Prints the 80 x 25 cells of a screen-image file in their colours.
int preview(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.is_open() || bytes.size() < 7 + static_cast<std::size_t>(kBytes)) {
    std::cerr << file << ": not a full 80 x 25 screen image\n";
    return 1;
  }
  std::string out;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      const std::size_t at = 7 + static_cast<std::size_t>(row * kColumns + col) * 2;
      const auto code = static_cast<unsigned char>(bytes[at]);
      const auto attr = static_cast<unsigned char>(bytes[at + 1]);
      out += ansiColour(38, attr & 0x0F) + ansiColour(48, (attr >> 4) & 0x07);
      out += korvane::cp437Utf8(code);
    }
    out += "\x1b[0m\n";
  }
  std::cout << out;
  return 0;
}

int build(const std::string& text, const std::string& colours, const std::string& output) {
  std::remove(output.c_str());  // a failed build leaves no stale picture behind
  const std::vector<std::uint8_t> chars = readTextLayer(text);
  const std::vector<std::uint8_t> attrs = readColourLayer(colours);
  writeImage(output, chars, attrs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 2 && args[0] == "--preview") return preview(args[1]);
    if (args.size() == 3) return build(args[0], args[1], args[2]);
  } catch (const SourceError& e) {
    std::cerr << "make_bsv: " << e.what() << "\n";
    return 1;
  }
  std::cerr << "usage: make_bsv <picture.txt> <picture.colours> <out.bsv>\n"
               "       make_bsv --preview <file.bsv>\n";
  return 2;
}
