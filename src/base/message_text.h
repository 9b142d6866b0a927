// base: the one rule for which characters of an outside text (a file name, a value, an
// argument) can be shown, and the two ways the others are shown: escaped in a message,
// a '?' in a drawing. Every message of the study commands and every text of a chart
// passes through it, so no control byte reaches a terminal or an image from them.
// Calls the UTF-8 codec (utf8.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane {

// The length of the character that starts at `at` when it can be shown: a whole UTF-8
// sequence that is not a control (C0, DEL, C1) nor a mark that reorders the line
// (U+202E and its kind); 0 for those and for a byte that starts no whole sequence.
std::size_t shownLength(std::string_view text, std::size_t at);

// A message's text: what can be shown kept, a line feed and a tab as \n and \t, every
// other byte as \xNN.
std::string messageText(std::string_view text);

// A drawn text (a chart's label): what can be shown kept, every other byte a '?'.
std::string drawnText(std::string_view text);

}  // namespace korvane
