// platform: the screen model written as plain text, for an output that is not a
// terminal.
//
// A transcript holds what left the screen, in the order it left (rows scrolled off the
// top, rows cleared, rows of a mode switched away), and at the end the rows still on
// the screen up to the last one that is not blank. Each row is one UTF-8 line without
// its trailing blanks; no escape sequence is ever written. Calls: cp437.
#pragma once

#include <string>

#include "platform/screen.h"

namespace korvane {

// Appends one row as a line: its glyphs as UTF-8, trailing blanks removed, then "\n".
void appendTranscriptLine(const Cell* cells, int count, std::string& out);

// Appends the rows that have left the screen since the last call and forgets them.
void takeDepartedRows(Screen& screen, std::string& out);

// Appends the rows on the screen from row 1 to the last row that is not blank.
void appendScreenRows(const Screen& screen, std::string& out);

}  // namespace korvane
