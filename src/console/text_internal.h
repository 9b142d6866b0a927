// console: pieces of the text stream shared by the console's own files only.
#pragma once

#include "console/console.h"

namespace korvane {

// The cell a character written now gets: attribute 7 in mode 0, the current colour on
// colour 0 in mode 12.
inline Cell textCell(const Console& c, std::uint8_t code) {
  return Cell{code, c.screen.mode == 12 ? c.colour : std::uint8_t{7}};
}

// Scrolls the text window up by one row, as a line end on its bottom row does.
void scrollWindow(Console& console);

}  // namespace korvane
