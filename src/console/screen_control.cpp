// Screen control: display modes, clearing, colours, cursor placement and the row
// query, the function-key label line, the bell and the end of the run.
#include <algorithm>

#include "console/console.h"
#include "base/failure.h"
#include "base/failure_sites.h"
#include "platform/transcript.h"

namespace korvane {

namespace {

struct DisplayMode {
  int number;
  int rows;
};
constexpr DisplayMode kModes[] = {{0, kTextModeRows}, {12, kGraphicsModeRows}};

// The rows written so far leave the screen, for the transcript.
void recordRowsLeaving(Screen& s) { recordDepartingRows(s, lastWrittenRow(s)); }

void blankRow(Screen& s, int row) { std::fill_n(&cellAt(s, row, 1), kColumns, blankCell(s.mode)); }

// The label line: for each function key n the number at column 8(n-1)+1, then its
// label (empty here), in the current text colour.
void drawLastRow(Console& c) {
  Screen& s = c.screen;
  blankRow(s, s.rows);
  if (!c.keyLabels) return;
  const std::uint8_t attr = s.mode == 12 ? c.colour : std::uint8_t{7};
  for (int n = 1; n <= 10; ++n) {
    const std::string number = std::to_string(n);
    for (std::size_t i = 0; i < number.size(); ++i)
      cellAt(s, s.rows, 8 * (n - 1) + 1 + static_cast<int>(i)) =
          Cell{static_cast<std::uint8_t>(number[i]), attr};
  }
}

}  // namespace

void setScreenMode(Console& c, int mode) {
  const DisplayMode* found = nullptr;
  for (const DisplayMode& m : kModes)
    if (m.number == mode) found = &m;
  if (found == nullptr) raiseFailure(FailureCode::IllegalFunctionCall, site::screenModeUnknown);
  Screen& s = c.screen;
  if (s.mode == mode) return;
  recordRowsLeaving(s);
  s.mode = mode;
  s.rows = found->rows;
  s.cells.fill(blankCell(mode));
  s.cursorRow = 1;
  s.cursorCol = 1;
  s.entryCursor = EntryCursor::Hidden;
  c.colour = mode == 12 ? 15 : 7;
  if (c.keyLabels) drawLastRow(c);
}

void clearScreen(Console& c) {
  Screen& s = c.screen;
  recordRowsLeaving(s);
  for (int r = 1; r <= s.rows; ++r) blankRow(s, r);
  drawLastRow(c);
  s.cursorRow = 1;
  s.cursorCol = 1;
}

void setTextColor(Console& c, int colour) {
  if (colour < 0 || colour > 15) raiseFailure(FailureCode::IllegalFunctionCall, site::textColourOutOfRange);
  c.colour = static_cast<std::uint8_t>(colour);
}

void moveCursor(Console& c, int row, int column) {
  const bool rowValid = (row >= 1 && row <= windowBottom(c)) || (row == c.screen.rows && !c.keyLabels);
  if (!rowValid || column < 1 || column > kColumns)
    raiseFailure(FailureCode::IllegalFunctionCall, site::cursorPositionOutOfRange);
  c.screen.cursorRow = row;
  c.screen.cursorCol = column;
}

void keepRowInView(Console& c, int row) { c.screen.rowInView = std::clamp(row, 0, c.screen.rows); }

int cursorRow(const Console& c) {
  const Screen& s = c.screen;
  if (!wrapIsWaiting(s)) return s.cursorRow;
  // The row the next character will go to.
  const int bottom = windowBottom(c);
  if (s.cursorRow >= bottom) return bottom;
  return s.cursorRow + 1;
}

void toggleKeyLabels(Console& c) {
  c.keyLabels = !c.keyLabels;
  drawLastRow(c);
}

void ringBell(Console& c) { ++c.screen.bellsPending; }

void restoreConsole(Console& c) {
  if (c.restored) return;
  c.restored = true;
  if (c.screen.mode != c.startMode) setScreenMode(c, c.startMode);
  c.keyLabels = false;
  drawLastRow(c);
  c.screen.entryCursor = EntryCursor::Hidden;
  if (c.host.finish != nullptr) c.host.finish(c.host.context, c.screen);
}

}  // namespace korvane
