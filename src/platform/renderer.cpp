// The renderer's last stage: frames. The first one pushes the terminal's contents into
// its scrollback, the notice stands in for a screen the terminal is too small for, the
// entry cursor is the terminal's own in mode 0, and the restore bytes end every run.
// Composing the wanted cells and writing the bytes are the stages before
// (renderer_compose.cpp, renderer_bytes.cpp).
#include "platform/renderer.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"
#include "platform/renderer_internal.h"

namespace korvane {

namespace {

using namespace detail;

// The 16 colours on the display's scale of 0 to 63.
constexpr std::uint8_t kPalette63[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};
// The PC numbers its colours blue-green-red, terminals red-green-blue.
constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// DECSCUSR shapes: blinking underline and blinking block, as a PC text cursor blinks.
constexpr int kShapeUnderline = 3;
constexpr int kShapeBlock = 1;

// The first frame pushes what the terminal showed into its scrollback instead of
// overwriting it: as many line feeds on the bottom row as the terminal has rows.
// Returns true when the terminal's cells have all been set to the outside blank.
bool prepareTerminal(Renderer& r, std::string& out) {
  if (!r.started) {
    out += "\x1b[m";
    appendCup(out, r.rows - 1, 0);
    out.append(static_cast<std::size_t>(r.rows), '\n');
    out += "\x1b[H";
  } else if (r.redrawAll) {
    out += "\x1b[m\x1b[2J\x1b[H";
  } else {
    return false;
  }
  r.started = true;
  r.redrawAll = false;
  std::fill(r.shown.begin(), r.shown.end(), kOutsideBlank);
  r.pen = kOutsideBlank;
  r.penKnown = true;
  r.cursorRow = 0;
  r.cursorCol = 0;
  return true;
}

void appendBells(const Screen& s, std::string& out) {
  out.append(static_cast<std::size_t>(std::max(0, s.bellsPending)), '\a');
}

// The notice's lines are placed one by one, so that none wraps.
void showNotice(Renderer& r, const Screen& s, std::string& out) {
  if (r.noticeShown && r.noticeRows == s.rows) return;
  if (!r.started) prepareTerminal(r, out);
  setCursorShown(r, false, out);
  out += "\x1b[m\x1b[2J";
  const std::vector<std::string> lines = smallTerminalNotice(s.rows, r.columns, r.rows);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    appendCup(out, static_cast<int>(i), 0);
    out += lines[i];
  }
  r.noticeShown = true;
  r.noticeRows = s.rows;
  r.redrawAll = true;
  r.penKnown = false;
  r.cursorRow = r.cursorCol = -1;
}

void drawCells(Renderer& r, const Screen& s, std::string& out) {
  r.noticeShown = false;
  const bool cleared = prepareTerminal(r, out);
  composeWanted(r, s);
  std::vector<int> rows;
  for (int row = 0; row < r.rows; ++row)
    if ((cleared || r.rowChanged[row]) && !sameRow(r, row)) rows.push_back(row);
  if (rows.empty()) return;
  setCursorShown(r, false, out);
  if (rows.size() > 1 && drawErasingBelow(r, rows, out)) return;
  for (int row : rows) drawRow(r, row, out);
}

// In mode 0 the line-entry cursor is the terminal's own: underline in overwrite mode,
// block in insert mode. Otherwise the terminal's cursor stays hidden.
void placeEntryCursor(Renderer& r, const Screen& s, std::string& out) {
  int row = 0, col = 0;
  const bool wanted = s.mode == 0 && s.entryCursor != EntryCursor::Hidden &&
                      viewPlace(r.view, s.cursorRow, entryCursorColumn(s), row, col);
  if (!wanted) {
    setCursorShown(r, false, out);
    return;
  }
  moveTo(r, row, col, out);
  setCursorShape(r, s.entryCursor == EntryCursor::Insert ? kShapeBlock : kShapeUnderline, out);
  setCursorShown(r, true, out);
}

}  // namespace

ColourDepth colourDepthFor(const char* colorterm, const char* noColor) {
  if (noColor != nullptr && noColor[0] != '\0') return ColourDepth::Monochrome;
  return colourDepthFor(colorterm);
}

ColourDepth colourDepthFor(const char* colorterm) {
  if (colorterm != nullptr &&
      (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    return ColourDepth::TrueColour;
  return ColourDepth::Standard16;
}

Rgb paletteRgb(int n) {
  // 0-63 to 0-255, rounded: 21 -> 85, 42 -> 170, 63 -> 255.
  auto scale = [](int v) { return static_cast<std::uint8_t>((v * 255 + 31) / 63); };
  const std::uint8_t* c = kPalette63[n & 15];
  return Rgb{scale(c[0]), scale(c[1]), scale(c[2])};
}

int ansiColourIndex(int n) { return (n & 8) + kAnsiOrder[n & 7]; }

void startRenderer(Renderer& r, int rows, int columns, ColourDepth depth, Charset charset) {
  r = Renderer{};
  r.depth = depth;
  r.charset = charset;
  resizeRenderer(r, rows, columns);
  r.redrawAll = false;
}

void resizeRenderer(Renderer& r, int rows, int columns) {
  r.rows = std::max(rows, 1);
  r.columns = std::max(columns, 1);
  r.shown.assign(static_cast<std::size_t>(r.rows) * r.columns, kOutsideBlank);
  r.wanted.assign(r.shown.size(), kOutsideBlank);
  r.rowChanged.assign(static_cast<std::size_t>(r.rows), 0);
  r.composed.valid = false;
  r.redrawAll = true;
  r.noticeShown = false;
  r.cursorRow = r.cursorCol = -1;
}

void forgetTerminalContents(Renderer& r) {
  r.redrawAll = true;
  r.noticeShown = false;
  r.penKnown = false;
  r.cursorRow = r.cursorCol = -1;
  // After a stop the terminal's cursor was shown in its default shape.
  r.cursorShown = true;
  r.cursorShape = 0;
}

void renderFrame(Renderer& r, const Screen& s, std::string& out) {
  appendBells(s, out);
  if (terminalFit(r.rows, r.columns, s.rows) == Fit::TooSmall) {
    showNotice(r, s, out);
    return;
  }
  r.view = followCursor(r.view, s, r.rows, r.columns, true);
  drawCells(r, s, out);
  placeEntryCursor(r, s, out);
}

void renderLastFrame(Renderer& r, const Screen& s, std::string& out) {
  appendBells(s, out);
  // After the end a larger window no longer shows more, so the mark's row shows the
  // screen too.
  r.view = followCursor(r.view, s, r.rows, r.columns, false);
  drawCells(r, s, out);
}

int handBackRow(const Screen& s) {
  int lastShown = 0;
  for (int row = 1; row <= s.rows; ++row)
    for (int col = 1; col <= kColumns; ++col) {
      const Cell& c = cellAt(s, row, col);
      const bool colouredBackground = s.mode == 0 && (c.attr & 0x70) != 0;
      if (!cp437IsBlank(c.ch) || colouredBackground) lastShown = row;
    }
  return std::max(lastShown + 1, std::min(s.cursorRow, s.rows));
}

std::string restoreBytes(const Renderer& r, const Screen& s) {
  // CAN ends any escape sequence a frame was interrupted in.
  std::string out = "\x18\x1b[m";
  if (r.cursorShape != 0) out += "\x1b[0 q";
  if (r.started) {
    // The hand-back row as a terminal row (0-based), through the view on a small terminal.
    const int row = std::max(handBackRow(s) - r.view.top, 0);
    // Below the terminal's last row: a line feed there scrolls the screen up one row.
    appendCup(out, std::min(row, std::max(r.rows, 1) - 1), 0);
    if (row > r.rows - 1) out += "\r\n";
  }
  out += "\x1b[?25h";
  return out;
}

}  // namespace korvane
