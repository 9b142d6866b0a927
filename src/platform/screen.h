// platform: the stand-in for the PC display and keyboard.
//
// This header owns the screen model: the cells of the colour text screen (mode 0,
// 80 x 25) or of the 80 x 30 text grid of the 16-colour graphics mode (mode 12), the
// cursor and the line-entry cursor. It is the single truth of what is on the screen:
// console code writes only into it, and only the platform presenters (terminal or
// transcript) turn it into bytes. It calls nothing.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace korvane {

constexpr int kColumns = 80;
constexpr int kMaxRows = 30;
constexpr int kTextModeRows = 25;
constexpr int kGraphicsModeRows = 30;
// The visible text screen memory of mode 0: 25 rows of 160 bytes.
constexpr int kTextMemoryBytes = kTextModeRows * kColumns * 2;

// One character cell, laid out as the text screen memory holds it: the character code
// (code page 437), then the attribute. Attribute bits 0-3 are the foreground colour,
// bits 4-6 the background colour, bit 7 blink. In mode 12 a glyph is always drawn on
// colour 0, so there the attribute is simply the colour.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};
static_assert(sizeof(Cell) == 2, "a cell is one character byte and one attribute byte");

using ScreenRow = std::array<Cell, kColumns>;

// How the line-entry cursor looks. In mode 12 it is a glyph drawn by exclusive-or over
// the cell (full block in overwrite mode, lower half block in insert mode); in mode 0
// it is the display's own cursor (underline, or half-height block in insert mode).
enum class EntryCursor : std::uint8_t { Hidden, Overwrite, Insert };

struct Screen {
  int mode = 0;               // 0 or 12
  int rows = kTextModeRows;   // 25 in mode 0, 30 in mode 12
  // Row-major, kColumns cells a row; only the first `rows` rows are on the screen.
  // In mode 0 the first kTextMemoryBytes bytes are exactly the text screen memory.
  std::array<Cell, std::size_t{kColumns} * kMaxRows> cells{};
  int cursorRow = 1;          // 1-based
  int cursorCol = 1;          // 1-based; kWaitingWrapColumn while a wrap is waiting
  EntryCursor entryCursor = EntryCursor::Hidden;
  std::uint8_t entryCursorColour = 7;  // the text colour the entry cursor is drawn in
  int bellsPending = 0;       // rung since the last presentation
  // The row that a view of a smaller terminal keeps in sight in place of the cursor's
  // (0: the cursor's): a wait whose prompt stands where the cursor is not, such as the
  // title picture's key prompt. Presentation only, as the view is.
  int rowInView = 0;

  // Rows that have left the screen (scrolled off the top, cleared, switched away), in
  // the order they left, when `keepDepartedRows` is set: recorded by
  // recordDepartingRows and written out by the transcript (transcript.h).
  bool keepDepartedRows = false;
  std::vector<ScreenRow> departedRows;
};

inline Cell& cellAt(Screen& s, int row, int col) { return s.cells[(row - 1) * kColumns + (col - 1)]; }
inline const Cell& cellAt(const Screen& s, int row, int col) {
  return s.cells[(row - 1) * kColumns + (col - 1)];
}

// After a character is written in column 80 the cursor waits beyond it, in column 81,
// and the wrap to the next row happens only when the next character comes (the deferred
// wrap). While it waits, the cursor stands on no cell of the screen.
constexpr int kWaitingWrapColumn = kColumns + 1;
inline bool wrapIsWaiting(const Screen& s) { return s.cursorCol > kColumns; }

// The blank that a cleared cell or a new row gets in each mode.
inline Cell blankCell(int mode) { return mode == 12 ? Cell{' ', 0} : Cell{' ', 7}; }

}  // namespace korvane
