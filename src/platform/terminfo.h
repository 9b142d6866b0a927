// platform: what the terminal declares about itself in its compiled terminfo entry.
//
// Only one capability is read: background colour erase (the boolean `bce`), which says
// that erased cells take the background colour in force rather than the terminal's own.
// The entry for $TERM is looked up where the terminfo library looks (TERMINFO,
// ~/.terminfo, TERMINFO_DIRS, then the system folders). A terminal whose entry cannot be
// read is judged by its name: the families known to erase in the background colour.
// Calls: POSIX and the C++ standard library only.
#pragma once

#include <optional>
#include <string_view>

namespace korvane {

// The `bce` flag of a compiled terminfo entry (legacy or extended-number format);
// nothing when the bytes are not a valid entry.
std::optional<bool> terminfoBackgroundErase(std::string_view entry);

// Whether the terminal named `term` (the value of TERM; null when unset) fills erased
// cells with the background colour: its terminfo entry's flag when the entry can be
// read, otherwise whether the name is one of xterm, VTE, kitty, tmux, rxvt or the Linux
// console.
bool terminalHasBackgroundErase(const char* term);

}  // namespace korvane
