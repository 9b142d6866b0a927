// platform: the part of the screen that a terminal smaller than the mode shows.
//
// A terminal with fewer rows or columns than the mode's 80 x 25 or 80 x 30 cells shows
// the screen through a view: the rows and columns around the cursor, and on the
// terminal's bottom row a mark that says which rows and columns are hidden and that a
// larger window shows them. A terminal too small for a useful view shows a notice
// instead. The view is only a way of presenting the screen: the screen model does not
// change, and enlarging the window shows the whole screen at once. Calls: screen.h.
#pragma once

#include <string>
#include <vector>

#include "platform/screen.h"

namespace korvane {

// Below this size a view shows too little to work with; the notice asks for more.
constexpr int kViewMinColumns = 40;
constexpr int kViewMinRows = 10;

// How the screen fits on the terminal: whole, through a view, or not at all.
enum class Fit : std::uint8_t { Whole, View, TooSmall };

Fit terminalFit(int terminalRows, int terminalColumns, int screenRows);

// The rectangle of screen cells on the terminal, from its top-left corner.
struct View {
  int top = 1;      // the screen row on the terminal's first row (1-based)
  int left = 1;     // the screen column on the terminal's first column (1-based)
  int rows = 0;     // the number of screen rows shown
  int columns = 0;  // the number of screen columns shown
  bool marked = false;  // the terminal row below the shown rows holds the mark
  bool operator==(const View&) const = default;
};

// The view for the terminal after `previous`, following the cursor. A view moves only
// when the cursor leaves it: vertically so that the cursor row becomes its last row
// (the rows above the cursor are what was just written, also after a clear, which puts
// the cursor at the top), horizontally so that the cursor column comes to its middle,
// in both directions no further than the screen's edge. A screen's `rowInView`, while
// set, stands for the cursor's row. With `withMark` a terminal smaller than the screen
// gives its bottom row to the mark.
View followCursor(const View& previous, const Screen& screen, int terminalRows, int terminalColumns,
                  bool withMark);

// The mark's text as code page 437 codes, at most `width` characters: the hidden rows
// and columns with an arrow towards them, and the size that shows the whole screen.
std::string viewMark(const View& view, int screenRows, int width);

// The notice for a terminal too small for a view, as lines of at most `columns`
// characters, at most `rows` of them: the longest form that fits.
std::vector<std::string> smallTerminalNotice(int screenRows, int columns, int rows);

}  // namespace korvane
