// A terminal emulator (libvterm) to apply terminal bytes to and read back cell by cell.
#pragma once

#include <vterm.h>

#include <string>
#include <string_view>
#include <vector>

namespace korvane::test {

struct VirtualTerminal {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  int rows = 0;
  int columns = 0;
  int linesToScrollback = 0;  // rows pushed off the top into the scrollback
  int bells = 0;
  bool cursorVisible = true;
  int cursorShape = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool altScreen = false;
  // How erased cells (EL, ECH, ED) come out, as on real terminals: with background colour
  // erase, in the colours in force but without reverse video, blink, bold or underline;
  // without it, in the terminal's own colours. (libvterm by itself copies every
  // attribute of the pen into erased cells.)
  bool backgroundColourErase = true;

  VirtualTerminal(int rows, int columns);
  ~VirtualTerminal();
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  // Takes terminal bytes; an escape sequence cut at the end waits for the rest.
  void feed(std::string_view bytes);
  void resize(int newRows, int newColumns);

  // Rows and columns count from 1, as on the PC screen.
  VTermScreenCell cell(int row, int col) const;
  // The character in a cell; an erased cell reads as a blank.
  char32_t glyph(int row, int col) const;
  // A row as UTF-8, trailing blanks removed.
  std::string rowText(int row) const;
  // The cursor, 1-based.
  int cursorRow() const;
  int cursorCol() const;
  // True when text written now would come out in the terminal's own colours, plain.
  bool penIsDefault() const;

 private:
  std::string unfinished;  // the start of an escape sequence the last bytes ended in
};

// The parameters of every SGR sequence (ESC [ ... m) in `bytes`, in order; an empty
// one counts as 0.
std::vector<int> sgrParameters(std::string_view bytes);

// A parameter that sets a colour (30-49, 90-107).
inline bool isColourParameter(int p) { return (p >= 30 && p <= 49) || (p >= 90 && p <= 107); }

}  // namespace korvane::test
