// The text stream: the cursor, the text window, writing characters with the deferred
// wrap, ending lines with scrolling, and the keyboard test.
#include "console/console.h"

#include <algorithm>

#include "base/failure.h"
#include "console/text_internal.h"
#include "platform/transcript.h"

namespace korvane {

namespace {

void drawChar(Console& c, std::uint8_t code) {
  Screen& s = c.screen;
  cellAt(s, s.cursorRow, s.cursorCol) = textCell(c, code);
}

}  // namespace

// Rows 1 to the window's bottom move up by one; the top row is lost and the bottom row
// becomes blank. The last row of the screen stays as it is.
void scrollWindow(Console& c) {
  Screen& s = c.screen;
  const int bottom = windowBottom(c);
  recordDepartingRows(s, 1);
  std::copy(&cellAt(s, 2, 1), &cellAt(s, bottom, 1) + kColumns, &cellAt(s, 1, 1));
  std::fill_n(&cellAt(s, bottom, 1), kColumns, blankCell(s.mode));
}

void initConsole(Console& console, Host host) {
  // A fresh Console is the blank 80 x 25 text screen, cursor at row 1, column 1.
  console = Console{};
  console.host = host;
  // Rows that leave the screen are kept only for a host that writes them out.
  console.screen.keepDepartedRows = host.keepDepartedRows;
}

void endLine(Console& c) {
  Screen& s = c.screen;
  s.cursorCol = 1;
  if (s.cursorRow > windowBottom(c)) s.cursorRow = windowBottom(c);
  if (s.cursorRow == windowBottom(c))
    scrollWindow(c);
  else
    ++s.cursorRow;
}

void writeChars(Console& c, std::string_view text) {
  Screen& s = c.screen;
  for (char ch : text) {
    if (wrapIsWaiting(s)) endLine(c);
    drawChar(c, static_cast<std::uint8_t>(ch));
    ++s.cursorCol;
  }
}

// Text that does not fit in the rest of the row starts on the next one; none is left
// while a wrap is waiting.
void printText(Console& c, std::string_view text) {
  const int freeSpace = wrapIsWaiting(c.screen) ? 0 : kColumns - c.screen.cursorCol + 1;
  if (static_cast<int>(text.size()) > freeSpace && c.screen.cursorCol != 1) endLine(c);
  writeChars(c, text);
}

void gatherKeys(Console& c) {
  if (c.inputEnded) return;
  if (!c.host.readKeys(c.host.context, c.keys, false)) c.inputEnded = true;
}

bool waitForKeysOrEnd(Console& c) {
  while (c.keys.empty()) {
    if (c.inputEnded) return false;
    c.host.present(c.host.context, c.screen);
    if (!c.host.readKeys(c.host.context, c.keys, true)) c.inputEnded = true;
  }
  return true;
}

void waitForKeys(Console& c) {
  if (!waitForKeysOrEnd(c)) raiseBreak();
}

std::string pollKey(Console& c) {
  if (c.keys.empty()) gatherKeys(c);
  if (c.keys.empty()) return {};
  const Key k = c.keys.front();
  c.keys.pop_front();
  if (k.kind == KeyKind::Char) return std::string(1, static_cast<char>(k.code));
  if (k.kind == KeyKind::Special) return std::string{'\0', static_cast<char>(k.code)};
  return {};  // Ctrl+Break is taken out of the buffer and treated as no key.
}

}  // namespace korvane
