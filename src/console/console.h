// console: the text stream, keyboard, prompted entry and screen control.
//
// Owns the Console record: the screen model (platform/screen.h), the current text
// colour, the text window, the function-key label line flag, the keys that have come
// in, and the host that presents the screen and delivers keys. Everything the program
// writes to the screen goes through the operations here; they write only into the
// screen model.
#pragma once

#include <deque>
#include <span>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/keys.h"
#include "platform/screen.h"

namespace korvane {

struct Console {
  Screen screen;
  Host host;
  std::deque<Key> keys;       // keys that have come in and are not yet taken
  bool inputEnded = false;    // the host said the input has ended
  std::uint8_t colour = 7;    // current text colour
  bool keyLabels = false;     // the function-key label line on the last row
  bool restored = false;      // restoreConsole has run
  int startMode = 0;          // the display mode found at start
};

// Starts the console on a host: a blank 80 x 25 text screen with the cursor at row 1,
// column 1, as the program finds the display at start.
void initConsole(Console& console, Host host);

// The text window is rows 1 to windowBottom; the last row never scrolls.
inline int windowBottom(const Console& console) { return console.screen.rows - 1; }

// Text stream. Characters are drawn as their code page 437 glyphs; none is interpreted.
// After column 80 the cursor waits in column 81, and the wrap to the next row happens
// only when the next character comes (the deferred wrap).
void writeChars(Console& console, std::string_view text);
void printText(Console& console, std::string_view text);
void endLine(Console& console);

// Keyboard. pollKey never waits: it gives "" when no key is waiting, a one-character
// text for a character key, or "\0" + scan code for a known special key. Ctrl+Break is
// taken out of the buffer and treated as no key.
std::string pollKey(Console& console);
// Presents the screen and waits, without spinning, until at least one key is in
// console.keys. The end of the input raises a break.
void waitForKeys(Console& console);
// The same wait, for where the end of the input is no break: false once the input has
// ended with no key waiting.
bool waitForKeysOrEnd(Console& console);
// Moves every key that has already arrived into console.keys, without waiting.
void gatherKeys(Console& console);

// Prompted entry: the prompt, "? ", one edited line, converted; refused lines are
// answered with "Redo from start" and asked again.
float promptNumber(Console& console, std::string_view prompt);
std::string promptText(Console& console, std::string_view prompt);

// Screen control. Invalid modes, colours and positions raise "Illegal function call".
void setScreenMode(Console& console, int mode);
void clearScreen(Console& console);
void setTextColor(Console& console, int colour);
void moveCursor(Console& console, int row, int column);
// A terminal smaller than the screen keeps `row` in view in place of the cursor's row,
// until it is called again with 0. The screen and the cursor do not change.
void keepRowInView(Console& console, int row);
int cursorRow(const Console& console);
void toggleKeyLabels(Console& console);
void ringBell(Console& console);
// The end of the run: the start-up mode, the label line off and the last row blank,
// the cursor shown. Runs once; later calls do nothing.
void restoreConsole(Console& console);

}  // namespace korvane
