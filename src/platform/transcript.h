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

// Appends one row as a line: its glyphs, trailing blanks removed, then "\n".
void appendTranscriptLine(const Cell* cells, int count, std::string& out, Charset charset = Charset::Utf8);

// Appends the rows that have left the screen since the last call and forgets them.
void takeDepartedRows(Screen& screen, std::string& out, Charset charset = Charset::Utf8);

// Appends the rows on the screen from row 1 to the last row that is not blank.
void appendScreenRows(const Screen& screen, std::string& out, Charset charset = Charset::Utf8);

}  // namespace korvane
