// The cell-diff renderer on arbitrary sequences of screen changes, checked against a
// real terminal emulator (libvterm).
//
// Input: one byte of set-up (bit 0: 24-bit colour, bit 1: mode 12, bit 2: ASCII
// glyphs, bit 3: no colours, bit 4: a terminal with background colour erase, which the
// renderer is told of), then steps of five bytes: set a cell (any character, any
// attribute: screen images put arbitrary bytes there), fill part of a row, switch the
// display mode, move the cursor and the entry cursor, or render a frame (with bells, a
// larger or a smaller terminal, or the terminal's contents forgotten).
//
// Rules: after the last frame the terminal shows the screen model through the view:
// each cell the view shows has its glyph (or its ASCII stand-in), background,
// foreground (unless blank) and blink, or without colours its emphasis; the row below
// a marked view is the mark, reversed in the terminal's own colours; everything else
// is blank in the terminal's own colours; nothing is in reverse video but the mode-12
// entry cursor's cell. A terminal too small for a view shows the notice on its rows
// instead. After every frame the view lies within the screen and holds the cursor, the
// terminal's cursor shows only for a mode-0 entry, where the cursor stands, and every
// pending bell has rung once.
#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/cp437.h"
#include "support/cp437_glyphs.h"
#include "platform/renderer.h"
#include "platform/screen.h"
#include "platform/view.h"
#include "vterm_support.h"
#include "fuzz_check.h"

namespace {

using korvane::Cell;
using korvane::ColourDepth;
using korvane::Screen;
using korvane::test::VirtualTerminal;

constexpr int kStepBytes = 5;

// The checks run over every cell; their own branches teach the fuzzer nothing, so they
// are left out of its coverage, which makes each input several times faster.
#define KORVANE_NOT_COVERED __attribute__((no_sanitize("coverage")))

struct Rig {
  ColourDepth depth;
  korvane::Charset charset;
  Screen screen;
  korvane::Renderer renderer;
  VirtualTerminal terminal{korvane::kMaxRows, korvane::kColumns};
};

void setMode(Screen& s, int mode) {
  s.mode = mode;
  s.rows = mode == 12 ? korvane::kGraphicsModeRows : korvane::kTextModeRows;
  s.cells.fill(korvane::blankCell(mode));
  s.cursorRow = 1;
  s.cursorCol = 1;
  s.entryCursor = korvane::EntryCursor::Hidden;
}

// A cell as the console would have it: any attribute in mode 0, a colour in mode 12.
Cell cellOf(const Screen& s, std::uint8_t ch, std::uint8_t attr) {
  return Cell{ch, static_cast<std::uint8_t>(s.mode == 12 ? attr & 15 : attr)};
}

KORVANE_NOT_COVERED bool colourIs(VTermColor colour, int n, ColourDepth depth) {
  if (depth == ColourDepth::TrueColour) {
    const korvane::Rgb want = korvane::paletteRgb(n);
    return VTERM_COLOR_IS_RGB(&colour) && colour.rgb.red == want.r && colour.rgb.green == want.g &&
           colour.rgb.blue == want.b;
  }
  return VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx == korvane::ansiColourIndex(n);
}

// The entry cursor stands on column 80 while a wrap waits.
int entryColumn(const Screen& s) { return korvane::wrapIsWaiting(s) ? korvane::kColumns : s.cursorCol; }

KORVANE_NOT_COVERED bool isEntryCursorCell(const Screen& s, int row, int col) {
  return s.mode == 12 && s.entryCursor != korvane::EntryCursor::Hidden && row == s.cursorRow &&
         col == entryColumn(s);
}

char32_t glyphOf(const Rig& r, std::uint8_t ch) {
  return r.charset == korvane::Charset::Ascii ? char32_t(korvane::cp437AsciiStandIn(ch)) : korvane::cp437Glyph(ch);
}

KORVANE_NOT_COVERED void checkOutside(const Rig& r, int row, int col) {
  const VTermScreenCell got = r.terminal.cell(row, col);
  FUZZ_REQUIRE(r.terminal.glyph(row, col) == U' ');
  FUZZ_REQUIRE(VTERM_COLOR_IS_DEFAULT_BG(&got.bg));
}

KORVANE_NOT_COVERED void checkMark(const Rig& r, int row, int col) {
  const VTermScreenCell got = r.terminal.cell(row, col);
  FUZZ_REQUIRE(got.attrs.reverse && VTERM_COLOR_IS_DEFAULT_BG(&got.bg) && VTERM_COLOR_IS_DEFAULT_FG(&got.fg));
}

// Without colours: default colours everywhere, a background reversed, a character in
// its own background's colour hidden.
KORVANE_NOT_COVERED void checkWithoutColours(const Rig& r, int row, int col, const Cell& c, int fg, int bg) {
  const VTermScreenCell got = r.terminal.cell(row, col);
  FUZZ_REQUIRE(VTERM_COLOR_IS_DEFAULT_BG(&got.bg) && VTERM_COLOR_IS_DEFAULT_FG(&got.fg));
  FUZZ_REQUIRE((got.attrs.reverse != 0) == (bg != 0));
  FUZZ_REQUIRE(r.terminal.glyph(row, col) == (fg == bg ? U' ' : glyphOf(r, c.ch)));
  if (fg == bg || korvane::cp437IsBlank(c.ch)) return;
  FUZZ_REQUIRE((got.attrs.bold != 0) == (fg != 7 && fg != 0));
  FUZZ_REQUIRE((got.attrs.blink != 0) == (r.screen.mode == 0 && (c.attr & 0x80) != 0));
}

// Terminal cell (row, col) shows screen cell (screenRow, screenCol).
KORVANE_NOT_COVERED void checkCell(const Rig& r, int row, int col, int screenRow, int screenCol) {
  const Screen& s = r.screen;
  if (isEntryCursorCell(s, screenRow, screenCol)) return;  // drawn into the cell on purpose
  const Cell& c = korvane::cellAt(s, screenRow, screenCol);
  const int fg = c.attr & 15, bg = s.mode == 12 ? 0 : (c.attr >> 4) & 7;
  if (r.depth == ColourDepth::Monochrome) {
    checkWithoutColours(r, row, col, c, fg, bg);
    return;
  }
  const VTermScreenCell got = r.terminal.cell(row, col);
  FUZZ_REQUIRE(r.terminal.glyph(row, col) == glyphOf(r, c.ch));
  FUZZ_REQUIRE(colourIs(got.bg, bg, r.depth));
  FUZZ_REQUIRE(!got.attrs.reverse);
  if (korvane::cp437IsBlank(c.ch)) return;  // a blank shows no foreground
  FUZZ_REQUIRE(colourIs(got.fg, fg, r.depth));
  FUZZ_REQUIRE((got.attrs.blink != 0) == (s.mode == 0 && (c.attr & 0x80) != 0));
}

KORVANE_NOT_COVERED void checkNotice(const Rig& r) {
  const auto lines = korvane::smallTerminalNotice(r.screen.rows, r.terminal.columns, r.terminal.rows);
  FUZZ_REQUIRE(static_cast<int>(lines.size()) <= r.terminal.rows);
  for (std::size_t i = 0; i < lines.size(); ++i) FUZZ_REQUIRE(r.terminal.rowText(static_cast<int>(i) + 1) == lines[i]);
}

KORVANE_NOT_COVERED void checkCells(const Rig& r) {
  if (r.renderer.noticeShown) {
    checkNotice(r);
    return;
  }
  const korvane::View& v = r.renderer.view;
  for (int row = 1; row <= r.terminal.rows; ++row) {
    for (int col = 1; col <= r.terminal.columns; ++col) {
      if (row <= v.rows && col <= v.columns)
        checkCell(r, row, col, v.top + row - 1, v.left + col - 1);
      else if (v.marked && row == v.rows + 1 && col <= v.columns)
        checkMark(r, row, col);
      else
        checkOutside(r, row, col);
    }
  }
}

// The view lies within the screen and the terminal, holds the cursor, and is the
// whole screen when the terminal has room for it.
void checkView(const Rig& r) {
  const Screen& s = r.screen;
  const korvane::View& v = r.renderer.view;
  const int rows = r.terminal.rows, columns = r.terminal.columns;
  FUZZ_REQUIRE(v.top >= 1 && v.top + v.rows - 1 <= s.rows && v.rows + (v.marked ? 1 : 0) <= rows);
  FUZZ_REQUIRE(v.left >= 1 && v.left + v.columns - 1 <= korvane::kColumns && v.columns <= columns);
  FUZZ_REQUIRE(s.cursorRow >= v.top && s.cursorRow < v.top + v.rows);
  FUZZ_REQUIRE(entryColumn(s) >= v.left && entryColumn(s) < v.left + v.columns);
  const bool whole = rows >= s.rows && columns >= korvane::kColumns;
  FUZZ_REQUIRE(whole == !v.marked);
  if (whole) FUZZ_REQUIRE(v.rows == s.rows && v.columns == korvane::kColumns);
}

void checkCursor(const Rig& r) {
  const Screen& s = r.screen;
  FUZZ_REQUIRE(!r.terminal.altScreen);
  if (r.renderer.noticeShown) {
    FUZZ_REQUIRE(!r.terminal.cursorVisible);
    return;
  }
  checkView(r);
  const korvane::View& v = r.renderer.view;
  const bool entryInMode0 = s.mode == 0 && s.entryCursor != korvane::EntryCursor::Hidden;
  FUZZ_REQUIRE(r.terminal.cursorVisible == entryInMode0);
  if (entryInMode0)
    FUZZ_REQUIRE(r.terminal.cursorRow() == s.cursorRow - v.top + 1 &&
                 r.terminal.cursorCol() == entryColumn(s) - v.left + 1);
}

// Larger terminals, or (bit 2) sizes from too small for a view to larger than the mode.
void resizeTerminal(Rig& r, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  const bool small = (b & 4) != 0;
  const int rows = small ? 4 + c % 30 : korvane::kMaxRows + c % 8;
  const int columns = small ? 30 + d % 60 : korvane::kColumns + d % 16;
  r.terminal.resize(rows, columns);
  korvane::resizeRenderer(r.renderer, rows, columns);
}

void renderAndCheck(Rig& r, std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  if ((b & 1) != 0) resizeTerminal(r, b, c, d);
  if ((b & 2) != 0) korvane::forgetTerminalContents(r.renderer);
  r.screen.bellsPending = a % 3;
  const int bellsBefore = r.terminal.bells;
  std::string out;
  korvane::renderFrame(r.renderer, r.screen, out);
  r.terminal.feed(out);
  FUZZ_REQUIRE(r.terminal.bells == bellsBefore + r.screen.bellsPending);
  r.screen.bellsPending = 0;
  checkCursor(r);
}

void applyStep(Rig& r, const std::uint8_t* p) {
  Screen& s = r.screen;
  const std::uint8_t a = p[1], b = p[2], c = p[3], d = p[4];
  const int row = 1 + a % s.rows, col = 1 + b % korvane::kColumns;
  switch (p[0] % 8) {
    case 0: case 1: case 2:
      korvane::cellAt(s, row, col) = cellOf(s, c, d);
      break;
    case 3:
      for (int k = col; k <= std::min(korvane::kColumns, col + c % 40); ++k)
        korvane::cellAt(s, row, k) = cellOf(s, static_cast<std::uint8_t>(d + k), static_cast<std::uint8_t>(d ^ k));
      break;
    case 4:
      setMode(s, s.mode == 0 ? 12 : 0);
      break;
    case 5:
      s.cursorRow = row;
      s.cursorCol = 1 + b % korvane::kWaitingWrapColumn;  // the last: a wrap is waiting
      s.entryCursor = static_cast<korvane::EntryCursor>(c % 3);
      s.entryCursorColour = static_cast<std::uint8_t>(d & 15);
      break;
    default:
      renderAndCheck(r, a, b, c, d);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  ColourDepth depth = (data[0] & 1) != 0 ? ColourDepth::TrueColour : ColourDepth::Standard16;
  if ((data[0] & 8) != 0) depth = ColourDepth::Monochrome;
  const korvane::Charset charset = (data[0] & 4) != 0 ? korvane::Charset::Ascii : korvane::Charset::Utf8;
  Rig r{depth, charset, {}, {}};
  setMode(r.screen, (data[0] & 2) != 0 ? 12 : 0);
  korvane::startRenderer(r.renderer, korvane::kMaxRows, korvane::kColumns, r.depth, r.charset);
  r.renderer.backgroundColourErase = (data[0] & 16) != 0;
  r.terminal.backgroundColourErase = r.renderer.backgroundColourErase;
  for (std::size_t at = 1; at + kStepBytes <= size; at += kStepBytes) applyStep(r, data + at);
  // A cell a frame failed to send stays wrong until it changes again, so the cells are
  // compared after the last frame only, which keeps the fuzzer fast.
  renderAndCheck(r, 0, 0, 0, 0);
  checkCells(r);
  return 0;
}
