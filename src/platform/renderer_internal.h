// platform: the renderer's three stages, for its own files only.
//
// A frame is made in three steps, one file each: composing the wanted grid of terminal
// cells from the screen model (renderer_compose.cpp), writing the bytes that change the
// terminal's cells into it: the pen, cursor moves, erases (renderer_bytes.cpp), and the
// frames themselves: the first one, the notice, the entry cursor, the restore bytes
// (renderer.cpp). What one stage offers the next is declared here.
#pragma once

#include <string>
#include <vector>

#include "platform/renderer.h"

namespace korvane::detail {

// What the terminal shows outside the screen and after an erase in its own colours.
constexpr TerminalCell kOutsideBlank{' ', 0, 0, TerminalCell::plain};

// ---- Composing (renderer_compose.cpp) ----

// The terminal cell (row and column, 0-based) that shows screen cell (row, col), when
// the view shows it.
bool viewPlace(const View& v, int row, int col, int& termRow, int& termCol);
// The column of the line-entry cursor: column 80 while a wrap waits.
int entryCursorColumn(const Screen& s);
// Composes again the rows of the wanted grid whose screen cells, or entry cursor,
// changed since the last frame (every row when the mode, size or view did), and marks
// them in rowChanged.
void composeWanted(Renderer& r, const Screen& s);

// ---- Writing bytes (renderer_bytes.cpp) ----

// CSI n `final`, with n left out where it is 1.
void appendCsi(std::string& out, int n, char final);
// The cursor to (row, col), 0-based.
void appendCup(std::string& out, int row, int col);
// The terminal's cursor to (row, col) by the shortest means.
void moveTo(Renderer& r, int row, int col, std::string& out);
void setCursorShown(Renderer& r, bool shown, std::string& out);
void setCursorShape(Renderer& r, int shape, std::string& out);
// The terminal's row already shows the wanted one.
bool sameRow(const Renderer& r, int row);
// Brings the terminal's row to the wanted one: the cells that differ, with erases where
// they are shorter.
void drawRow(Renderer& r, int row, std::string& out);
// Several changed rows drawn with the rest of the screen erased below the first, when
// that is shorter; false when it is not (nothing is then written).
bool drawErasingBelow(Renderer& r, const std::vector<int>& rows, std::string& out);

}  // namespace korvane::detail
