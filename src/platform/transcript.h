// platform: the screen model written as plain text, for an output that is not a
// terminal.
//
// A transcript holds what left the screen, in the order it left (rows scrolled off the
// top, rows cleared, rows of a mode switched away), and at the end the rows still on
// the screen up to the last one that is not blank. Each row is one line without its
// trailing blanks, its glyphs in the locale's character set (UTF-8, or the bytes and
// ASCII stand-ins of cp437.h); no escape sequence is ever written. Calls: cp437.
#pragma once

#include <string>

#include "platform/cp437.h"
#include "platform/screen.h"

namespace korvane {

// Rows 1 to `count` leave the screen (scrolled off the top, cleared, switched away):
// they are kept in order, when the screen keeps departed rows, for a host that writes
// them out. Every row that leaves the screen goes through here.
void recordDepartingRows(Screen& screen, int count);

// The rows that leave with a clear or a mode switch: those up to the last one holding
// a code other than 0 and the space (0 if none). Code 255 counts as written here,
// although its glyph is blank: a row of it leaves as an empty line.
int lastWrittenRow(const Screen& screen);

// Appends one row as a line: its glyphs, trailing blanks removed, then "\n".
void appendTranscriptLine(const Cell* cells, int count, std::string& out, Charset charset = Charset::Utf8);

// Appends the rows that have left the screen since the last call and forgets them.
void takeDepartedRows(Screen& screen, std::string& out, Charset charset = Charset::Utf8);

// Appends the rows on the screen from row 1 to the last row that is not blank.
void appendScreenRows(const Screen& screen, std::string& out, Charset charset = Charset::Utf8);

}  // namespace korvane
