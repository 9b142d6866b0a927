// The renderer's first stage: what the terminal should show, as the wanted grid of
// terminal cells composed from the screen model.
#include <algorithm>
#include <cstring>

#include "platform/cp437.h"
#include "platform/renderer_internal.h"

namespace korvane::detail {

namespace {

constexpr std::uint8_t kFullBlock = 219;
constexpr std::uint8_t kLowerHalfBlock = 220;

// Without colours, colours become emphasis (the rule of ColourDepth::Monochrome).
TerminalCell withoutColours(TerminalCell c) {
  std::uint8_t style = c.style & (TerminalCell::blink | TerminalCell::reverse);
  if (c.fg == c.bg) c.glyph = ' ';
  if (c.bg != 0) style ^= TerminalCell::reverse;
  if (c.fg != 7 && c.fg != 0 && c.fg != c.bg) style |= TerminalCell::bold;
  return TerminalCell{c.glyph, 0, 0, style};
}

TerminalCell shownAs(const Renderer& r, TerminalCell c) {
  return r.depth == ColourDepth::Monochrome ? withoutColours(c) : c;
}

TerminalCell modelCell(const Renderer& r, const Screen& s, const Cell& c) {
  if (s.mode == 12) return shownAs(r, TerminalCell{c.ch, static_cast<std::uint8_t>(c.attr & 15), 0, 0});
  return shownAs(r, TerminalCell{c.ch, static_cast<std::uint8_t>(c.attr & 15),
                                 static_cast<std::uint8_t>((c.attr >> 4) & 7),
                                 (c.attr & 0x80) ? TerminalCell::blink : std::uint8_t{0}});
}

// Mode 12's line-entry cursor is drawn into the cells by exclusive-or: over a blank it
// shows as the block glyph, over a character as that character in reverse video.
void drawEntryCursor(const Renderer& r, const Screen& s, TerminalCell& cell) {
  if (cp437IsBlank(cell.glyph)) {
    const std::uint8_t glyph = s.entryCursor == EntryCursor::Insert ? kLowerHalfBlock : kFullBlock;
    cell = shownAs(r, TerminalCell{glyph, static_cast<std::uint8_t>(s.entryCursorColour & 15), 0, 0});
  } else {
    cell.style ^= TerminalCell::reverse;
  }
}

bool entryCursorInCells(const Screen& s) {
  return s.mode == 12 && s.entryCursor != EntryCursor::Hidden && s.cursorCol >= 1 && s.cursorRow >= 1 &&
         s.cursorRow <= s.rows;
}

// A blank shows only its background: its foreground and blink are set to one value, so
// that blanks differing only in them (mode 0's grey on black and mode 12's black on
// black) are the same cell and are not sent again.
TerminalCell normalBlank(TerminalCell c) {
  if (!cp437IsBlank(c.glyph) || (c.style & (TerminalCell::reverse | TerminalCell::plain))) return c;
  if (c.glyph == 0) c.glyph = ' ';
  c.fg = 0;
  c.style = 0;
  return c;
}

// The mark is in the terminal's own colours, reversed, so that it is never taken for
// a row of the screen.
void drawMark(Renderer& r, const Screen& s) {
  const View& v = r.view;
  const std::string text = viewMark(v, s.rows, v.columns);
  for (int col = 0; col < v.columns; ++col) {
    const auto glyph = static_cast<std::uint8_t>(col < static_cast<int>(text.size()) ? text[col] : ' ');
    r.wanted[v.rows * r.columns + col] =
        TerminalCell{glyph, 0, 0, TerminalCell::plain | TerminalCell::reverse};
  }
  r.rowChanged[v.rows] = 1;
}

// Composes terminal row `row` from the screen rows and columns the view shows.
void composeRow(Renderer& r, const Screen& s, int row) {
  const View& v = r.view;
  TerminalCell* out = &r.wanted[static_cast<std::size_t>(row) * r.columns];
  const int cols = row < v.rows ? v.columns : 0;
  for (int col = 0; col < cols; ++col)
    out[col] = normalBlank(modelCell(r, s, cellAt(s, v.top + row, v.left + col)));
  std::fill(out + cols, out + r.columns, kOutsideBlank);
  r.rowChanged[row] = 1;
}

bool sameModelRow(const ComposedModel& m, const Screen& s, int row) {
  const std::size_t at = static_cast<std::size_t>(row - 1) * kColumns;
  return std::memcmp(&m.cells[at], &s.cells[at], sizeof(Cell) * kColumns) == 0;
}

}  // namespace

// While a wrap waits (the line being edited ends in column 80) the line-entry cursor
// stands on column 80, where a terminal keeps its own cursor in that state.
int entryCursorColumn(const Screen& s) { return wrapIsWaiting(s) ? kColumns : s.cursorCol; }

// The terminal row and column (0-based) of a screen cell, when the view shows it.
bool viewPlace(const View& v, int row, int col, int& termRow, int& termCol) {
  termRow = row - v.top;
  termCol = col - v.left;
  return termRow >= 0 && termRow < v.rows && termCol >= 0 && termCol < v.columns;
}

// Composes the terminal rows whose screen row changed since the last frame, and the rows
// the entry cursor leaves and enters; every row after a change of mode, size or view.
void composeWanted(Renderer& r, const Screen& s) {
  ComposedModel& m = r.composed;
  const View& v = r.view;
  const bool all = !m.valid || m.mode != s.mode || m.rows != s.rows || !(m.view == v);
  std::fill(r.rowChanged.begin(), r.rowChanged.end(), std::uint8_t{0});
  int entryRow = -1, entryCol = -1;
  if (!(entryCursorInCells(s) && viewPlace(v, s.cursorRow, entryCursorColumn(s), entryRow, entryCol)))
    entryRow = entryCol = -1;
  const bool entryMoved = entryRow != m.entryRow || entryCol != m.entryCol || s.entryCursor != m.entryLook ||
                          s.entryCursorColour != m.entryColour;
  for (int row = 0; row < r.rows; ++row) {
    const bool screenRow = row < v.rows;
    if (!all && (!screenRow || sameModelRow(m, s, v.top + row)) &&
        !(entryMoved && (row == m.entryRow || row == entryRow)))
      continue;
    composeRow(r, s, row);
  }
  if (entryRow >= 0 && r.rowChanged[entryRow]) {
    TerminalCell& c = r.wanted[static_cast<std::size_t>(entryRow) * r.columns + entryCol];
    c = modelCell(r, s, cellAt(s, s.cursorRow, entryCursorColumn(s)));
    drawEntryCursor(r, s, c);
    c = normalBlank(c);
  }
  if (all && v.marked) drawMark(r, s);
  std::copy_n(s.cells.begin(), static_cast<std::size_t>(s.rows) * kColumns, m.cells.begin());
  m.valid = true;
  m.mode = s.mode;
  m.rows = s.rows;
  m.view = v;
  m.entryRow = entryRow;
  m.entryCol = entryCol;
  m.entryLook = s.entryCursor;
  m.entryColour = s.entryCursorColour;
}

}  // namespace korvane::detail
