// Prompted entry: the prompt and "? ", one line edited at the cursor, its conversion,
// and the refusal of a line that does not convert.
#include <algorithm>

#include "console/console.h"
#include "base/failure.h"
#include "console/line_editor.h"
#include "console/number_input.h"
#include "console/text_internal.h"

namespace korvane {

namespace {

// Typed characters that arrive together are handled in groups of up to this many.
constexpr std::size_t kTypeAheadGroup = 16;

// Where the line being edited stands on the screen. The line starts in the cell after
// "? " and runs on over the following rows; when it grows past the bottom of the text
// window the window scrolls and the line's first row moves up with it.
struct EntryView {
  int startRow = 1;
  int startCol = 1;
  std::size_t drawnLength = 0;  // how much of the line stands on the screen
};

struct CellPosition {
  int row;
  int col;
};

CellPosition cellOf(const EntryView& v, std::size_t position) {
  const int offset = v.startCol - 1 + static_cast<int>(position);
  return {v.startRow + offset / kColumns, offset % kColumns + 1};
}

// Scrolls until the cell of `position` lies inside the text window.
CellPosition revealCell(Console& c, EntryView& v, std::size_t position) {
  CellPosition p = cellOf(v, position);
  while (p.row > windowBottom(c)) {
    scrollWindow(c);
    --v.startRow;
    --p.row;
  }
  return p;
}

// Draws the line from its first changed character to the end and blanks the cells
// that a shortened line no longer covers.
void drawLine(Console& c, EntryView& v, LineEditor& e) {
  const std::size_t length = e.line.size();
  if (e.changedFrom == kNothingChanged && length == v.drawnLength) return;
  const std::size_t from = std::min(static_cast<std::size_t>(e.changedFrom), length);
  for (std::size_t i = from; i < std::max(length, v.drawnLength); ++i) {
    const CellPosition p = revealCell(c, v, i);
    cellAt(c.screen, p.row, p.col) =
        i < length ? textCell(c, static_cast<std::uint8_t>(e.line[i])) : blankCell(c.screen.mode);
  }
  v.drawnLength = length;
  e.changedFrom = kNothingChanged;
}

// The cursor at the edit position. At the end of a line whose last character stands in
// column 80 the cursor waits after that character, as after any text that fills a row:
// the next typed character wraps, and ENTER goes on to the row below the entry.
void placeCursor(Console& c, EntryView& v, const LineEditor& e) {
  const auto pos = static_cast<std::size_t>(e.pos);
  const bool wrapWaits = pos > 0 && pos == e.line.size() && cellOf(v, pos).col == 1;
  CellPosition p = revealCell(c, v, wrapWaits ? pos - 1 : pos);
  if (wrapWaits) p.col = kWaitingWrapColumn;
  c.screen.cursorRow = p.row;
  c.screen.cursorCol = p.col;
  c.screen.entryCursor = e.insertMode ? EntryCursor::Insert : EntryCursor::Overwrite;
  c.screen.entryCursorColour = c.colour;
}

// Takes the next key, or the group of typed characters that are already waiting, and
// hands it to the editor.
EditAction editNext(Console& c, LineEditor& e) {
  waitForKeys(c);
  if (!isTypingKey(c.keys.front())) {
    const Key k = c.keys.front();
    c.keys.pop_front();
    return applyKey(e, k);
  }
  std::string group;
  while (group.size() < kTypeAheadGroup) {
    if (c.keys.empty()) gatherKeys(c);
    if (c.keys.empty() || !isTypingKey(c.keys.front())) break;
    group.push_back(static_cast<char>(c.keys.front().code));
    c.keys.pop_front();
  }
  return typeChars(e, group);
}

// Shows the prompt and "? ", lets the user edit one line and returns it once ENTER is
// pressed, with the cursor at column 1 of the row below the edit position.
std::string readLine(Console& c, std::string_view prompt) {
  writeChars(c, prompt);
  writeChars(c, "? ");
  // A prompt that ends in column 80 puts the line at column 1 of the next row.
  if (wrapIsWaiting(c.screen)) endLine(c);
  EntryView view{c.screen.cursorRow, c.screen.cursorCol, 0};
  LineEditor editor;
  for (;;) {
    placeCursor(c, view, editor);
    const EditAction action = editNext(c, editor);
    drawLine(c, view, editor);
    switch (action) {
      case EditAction::Bell: ringBell(c); break;
      case EditAction::ToggleLabels: toggleKeyLabels(c); break;
      case EditAction::Accept: {
        placeCursor(c, view, editor);
        c.screen.entryCursor = EntryCursor::Hidden;
        endLine(c);
        return editor.line;
      }
      case EditAction::Break: {
        // The break discards what is still waiting; "*Break*" follows the typed text.
        c.keys.clear();
        placeCursor(c, view, editor);
        c.screen.entryCursor = EntryCursor::Hidden;
        raiseBreak();
      }
      case EditAction::None: break;
    }
  }
}

void refuse(Console& c, std::string_view message) {
  if (!message.empty()) {
    endLine(c);
    writeChars(c, message);
  }
  endLine(c);
  writeChars(c, "Redo from start");
  endLine(c);
}

}  // namespace

float promptNumber(Console& c, std::string_view prompt) {
  for (;;) {
    const NumberConversion r = convertNumber(readLine(c, prompt));
    if (r.outcome == NumberConversion::Outcome::Value) return r.value;
    refuse(c, r.outcome == NumberConversion::Outcome::Failed ? failureMessage(r.code) : "");
  }
}

std::string promptText(Console& c, std::string_view prompt) {
  for (;;) {
    if (std::optional<std::string> text = convertText(readLine(c, prompt))) return *text;
    refuse(c, "");
  }
}

}  // namespace korvane
