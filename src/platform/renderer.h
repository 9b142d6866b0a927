// platform: drawing the screen model on a terminal.
//
// The renderer keeps two grids of the terminal's size: the cells the terminal shows
// now and the cells the screen model wants; comparing them is the whole diff. A frame
// is the bytes that turn the one into the other: cursor moves only where a changed
// cell is not next to the last one written, colour changes only where the colour
// changes, code page 437 glyphs as UTF-8. The mode's 80 x 25 or 80 x 30 cells sit in
// the top-left corner; the rest of a larger terminal is kept blank. It stays on the
// terminal's main screen, so what the program leaves stays visible after it ends.
// Blanks that run to the end of a row, or over many cells, or over the rest of the
// screen are erased (EL, ECH, ED) where that is shorter: with the terminal's own colours
// on every terminal, with a background colour only where the terminal fills erased
// cells with it (background colour erase). Each frame composes and compares only the
// rows whose model cells, or the entry cursor on them, changed since the last frame.
// It only produces bytes; writing them is the caller's. Calls: cp437.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace korvane {

// How colours are sent: the 16 standard colours of SGR 30-37, 90-97 and 40-47, or the
// exact palette as 24-bit colour.
enum class ColourDepth : std::uint8_t { Standard16, TrueColour };

// Chooses the colour depth from the value of COLORTERM ("truecolor" or "24bit" give
// 24-bit colour); a null value gives the 16 standard colours.
ColourDepth colourDepthFor(const char* colorterm);

// One terminal cell as the renderer sends it.
struct TerminalCell {
  std::uint8_t glyph = ' ';  // code page 437 code
  std::uint8_t fg = 0;       // palette number 0-15
  std::uint8_t bg = 0;       // palette number 0-15
  std::uint8_t style = 0;    // TerminalCell::plain, blink, reverse
  static constexpr std::uint8_t plain = 1;    // the terminal's own colours (outside the area)
  static constexpr std::uint8_t blink = 2;    // SGR 5
  static constexpr std::uint8_t reverse = 4;  // SGR 7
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
// its cells or the entry cursor on it changed.
struct ComposedModel {
  bool valid = false;
  int mode = 0;
  int rows = 0;
  std::array<Cell, std::size_t{kColumns} * kMaxRows> cells{};
  int entryRow = -1;  // the terminal row (0-based) the entry cursor was drawn into; -1 none
  int entryCol = -1;
  EntryCursor entryLook = EntryCursor::Hidden;
  std::uint8_t entryColour = 0;
};

struct Renderer {
  ColourDepth depth = ColourDepth::Standard16;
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
  // The terminal's state after the bytes sent so far.
  TerminalCell pen{' ', 0, 0, TerminalCell::plain};
  bool penKnown = false;
  int cursorRow = -1;  // 0-based; -1 unknown
  int cursorCol = -1;
  bool cursorShown = true;
  int cursorShape = 0;  // the DECSCUSR shape last sent; 0 the terminal's default
};

void startRenderer(Renderer& renderer, int rows, int columns, ColourDepth depth);
// The terminal has a new size; the next frame draws every cell again.
void resizeRenderer(Renderer& renderer, int rows, int columns);
// The terminal's contents are no longer known (the program was stopped and continued);
// the next frame draws every cell again.
void forgetTerminalContents(Renderer& renderer);

// Appends the bytes of one frame showing `screen` (and its pending bells). A terminal
// smaller than the mode needs gets a notice asking for a larger one instead.
void renderFrame(Renderer& renderer, const Screen& screen, std::string& out);
// Appends the last frame: the screen (clipped to a small terminal), then the colours
// reset, the cursor shown at the screen's cursor position with its default shape.
void renderLastFrame(Renderer& renderer, const Screen& screen, std::string& out);
// The bytes that put the terminal back whatever state a frame was left in: any
// unfinished sequence cancelled, colours reset, the cursor shown in its default shape
// at column 1 below the screen's cursor row (left where it is before the first frame).
// Sent from a signal handler, so prepared in advance.
std::string restoreBytes(const Renderer& renderer, const Screen& screen);

// The text shown on a terminal smaller than `needRows` x `needColumns`.
std::string smallTerminalNotice(int needColumns, int needRows, int columns, int rows);

}  // namespace korvane
