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
// Anything else (a wrong number of lines or glyphs, a glyph outside code page 437, a
// code without a colour) stops the tool with a message naming the line and column, and
// no output file is left behind.
#include <array>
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

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kBytes = kColumns * kRows * 2;

// The glyph of each code page 437 code. Code 0 shows as a blank, like 32; the text
// layer always gives a blank as 32.
constexpr std::array<char32_t, 256> kCp437 = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The 16 colours of the display, red, green and blue on a scale of 0 to 63.
constexpr std::array<std::array<int, 3>, 16> kPalette = {{
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
}};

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

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::map<char32_t, std::uint8_t> reverseTable() {
  std::map<char32_t, std::uint8_t> codes;
  for (int code = 255; code >= 1; --code) codes[kCp437[code]] = static_cast<std::uint8_t>(code);
  return codes;
}

// The character codes of the text layer, row by row.
std::vector<std::uint8_t> readTextLayer(const std::string& file) {
  const std::vector<std::string> lines = readLines(file);
  if (lines.size() != kRows)
    fail(file, 0, 0, "has " + std::to_string(lines.size()) + " lines, not 25");
  const std::map<char32_t, std::uint8_t> codes = reverseTable();
  std::vector<std::uint8_t> out;
  for (int row = 0; row < kRows; ++row) {
    const std::string& line = lines[static_cast<std::size_t>(row)];
    int column = 0;
    for (std::size_t at = 0; at < line.size();) {
      ++column;
      const std::optional<char32_t> cp = decodeUtf8(line, at);
      if (!cp) fail(file, row + 1, column, "is not valid UTF-8");
      const auto found = codes.find(*cp);
      if (found == codes.end()) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(*cp));
        fail(file, row + 1, column, std::string("glyph ") + hex + " is not in code page 437");
      }
      out.push_back(found->second);
    }
    if (column != kColumns)
      fail(file, row + 1, 0, "has " + std::to_string(column) + " glyphs, not 80");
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

std::string ansiColour(int selector, int colour) {
  const auto& [r, g, b] = kPalette[static_cast<std::size_t>(colour)];
  auto scale = [](int v) { return std::to_string(v * 255 / 63); };
  return "\x1b[" + std::to_string(selector) + ";2;" + scale(r) + ";" + scale(g) + ";" + scale(b) + "m";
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
      appendUtf8(out, kCp437[code]);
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
