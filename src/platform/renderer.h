// platform: drawing the screen model on a terminal.
//
// The renderer keeps two grids of the terminal's size: the cells the terminal shows
// now and the cells the screen model wants; comparing them is the whole diff. A frame
// is the bytes that turn the one into the other: cursor moves only where a changed
// cell is not next to the last one written, colour changes only where the colour
// changes, code page 437 glyphs in the terminal's character set. The mode's 80 x 25 or
// 80 x 30 cells sit in the top-left corner; the rest of a larger terminal is kept
// blank. A smaller terminal shows the part of the screen that a view picks (view.h),
// which decides only which screen cell goes to which terminal cell. It stays on the
// terminal's main screen, so what the program leaves stays visible after it ends.
// Blanks that run to the end of a row, or over many cells, or over the rest of the
// screen are erased (EL, ECH, ED) where that is shorter: with the terminal's own colours
// on every terminal, with a background colour only where the terminal fills erased
// cells with it (background colour erase). Each frame composes and compares only the
// rows whose model cells, or the entry cursor on them, changed since the last frame.
// It only produces bytes; writing them is the caller's. Calls: cp437, view.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/terminal_environment.h"
#include "platform/cp437.h"
#include "platform/screen.h"
#include "platform/view.h"

namespace korvane {

// How colours are sent (ColourDepth, base/terminal_environment.h): without colours a
// cell whose foreground is not light grey (7) or black is bold, a cell whose background
// is not black is in reverse video, and a character in its own background's colour is
// hidden as on the display; blink stays blink.

// Chooses the colour depth from the value of COLORTERM ("truecolor" or "24bit" give
// 24-bit colour); a null value gives the 16 standard colours.
ColourDepth colourDepthFor(const char* colorterm);
// As above, but a NO_COLOR that is set and not empty gives no colours at all.
ColourDepth colourDepthFor(const char* colorterm, const char* noColor);

// One terminal cell as the renderer sends it.
struct TerminalCell {
  std::uint8_t glyph = ' ';  // code page 437 code
  std::uint8_t fg = 0;       // palette number 0-15
  std::uint8_t bg = 0;       // palette number 0-15
  std::uint8_t style = 0;    // TerminalCell::plain, blink, reverse, bold
  static constexpr std::uint8_t plain = 1;    // the terminal's own colours (outside the area)
  static constexpr std::uint8_t blink = 2;    // SGR 5
  static constexpr std::uint8_t reverse = 4;  // SGR 7 (with plain: the view's mark)
  static constexpr std::uint8_t bold = 8;     // SGR 1 (only without colours)
  bool operator==(const TerminalCell&) const = default;
};

// The palette colour `n` (0-15) as 8-bit red, green and blue.
struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};
Rgb paletteRgb(int n);
// The standard terminal colour index (0-15, ANSI order) that shows palette colour `n`.
int ansiColourIndex(int n);

// The model the wanted cells were last composed from: a row is composed again only when
// its cells or the entry cursor on it changed (every row when the mode, size or view did).
struct ComposedModel {
  bool valid = false;
  int mode = 0;
  int rows = 0;
  View view;
  std::array<Cell, std::size_t{kColumns} * kMaxRows> cells{};
  int entryRow = -1;  // the terminal row (0-based) the entry cursor was drawn into; -1 none
  int entryCol = -1;
  EntryCursor entryLook = EntryCursor::Hidden;
  std::uint8_t entryColour = 0;
};

struct Renderer {
  ColourDepth depth = ColourDepth::Standard16;
  Charset charset = Charset::Utf8;
  // The terminal fills erased cells with the background colour in force (terminfo's
  // bce). Without it only the terminal's own colours are erased to.
  bool backgroundColourErase = false;
  int rows = 0;     // the terminal's size
  int columns = 0;
  std::vector<TerminalCell> shown;   // what the terminal shows now, row by row
  std::vector<TerminalCell> wanted;  // what the next frame shows
  ComposedModel composed;
  std::vector<std::uint8_t> rowChanged;  // rows whose wanted cells this frame composed again
  bool started = false;     // what the terminal showed before has gone to its scrollback
  bool redrawAll = false;   // the terminal's contents are unknown: clear and draw all
  bool noticeShown = false; // the terminal is too small and shows the notice instead
  int noticeRows = 0;       // the screen rows the notice names (its whole size)
  View view;                // the screen cells the terminal shows, and where
  // The terminal's state after the bytes sent so far.
  TerminalCell pen{' ', 0, 0, TerminalCell::plain};
  bool penKnown = false;
  int cursorRow = -1;  // 0-based; -1 unknown
  int cursorCol = -1;
  bool cursorShown = true;
  int cursorShape = 0;  // the DECSCUSR shape last sent; 0 the terminal's default
};

void startRenderer(Renderer& renderer, int rows, int columns, ColourDepth depth, Charset charset = Charset::Utf8);
// The terminal has a new size; the next frame draws every cell again.
void resizeRenderer(Renderer& renderer, int rows, int columns);
// The terminal's contents are no longer known (the program was stopped and continued);
// the next frame draws every cell again.
void forgetTerminalContents(Renderer& renderer);

// Appends the bytes of one frame showing `screen` (and its pending bells). A terminal
// smaller than the mode shows it through the view that follows the cursor, with the
// mark on its bottom row; one too small for a view gets a notice asking for a larger
// one instead.
void renderFrame(Renderer& renderer, const Screen& screen, std::string& out);
// Appends the last frame: the screen's cells (through a view without the mark on a small
// terminal). The restore bytes follow it, as they follow every end.
void renderLastFrame(Renderer& renderer, const Screen& screen, std::string& out);
// The row (1-based, on the screen) where the terminal's cursor is handed back, so that
// what follows the program goes on below what it leaves: the row below the last one
// that shows anything (a glyph, or in mode 0 a coloured background), or the cursor's
// row when that is lower. The screen model's own cursor is not changed.
int handBackRow(const Screen& screen);
// The bytes that put the terminal back whatever state a frame was left in: any
// unfinished sequence cancelled, colours reset, the cursor shown in its default shape
// at column 1 of the hand-back row, mapped through the view on a small terminal (the
// screen scrolled up when that row is below the terminal's last; the cursor left where
// it is before the first frame). Sent from a signal handler and at every other end, so
// prepared in advance.
std::string restoreBytes(const Renderer& renderer, const Screen& screen);

}  // namespace korvane
