// base: what the process found about its terminal at the start, as one record.
//
// The program's entry reads the environment once (src/app/environment.cpp: the
// locale's character set, NO_COLOR, COLORTERM, TERM and its terminfo entry, which
// standard descriptors are terminals and the size of the one on standard output) and
// hands this record to both front ends: the dialogue's standard host and the study
// commands. Neither reads the environment again, so both take a terminal alike.
// Plain data; this header calls nothing.
#pragma once

#include <cstdint>

#include "base/charset.h"

namespace korvane {

// How colours are sent: the 16 standard colours of SGR 30-37, 90-97 and 40-47, the
// exact palette as 24-bit colour, or none at all (NO_COLOR).
enum class ColourDepth : std::uint8_t { Standard16, TrueColour, Monochrome };

struct TerminalEnvironment {
  Charset charset = Charset::Ascii;  // the locale's, or what its name says when the system lacks it
  ColourDepth colours = ColourDepth::Standard16;  // from COLORTERM and NO_COLOR
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  bool cannotPlaceCursor = false;      // TERM=dumb
  bool backgroundColourErase = false;  // TERM erases in the background colour (terminfo bce)
  int rows = 0;                        // the size of the terminal on standard output; 0 without one
  int columns = 0;
};

}  // namespace korvane
