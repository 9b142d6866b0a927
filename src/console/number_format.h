// console: single-precision numbers as text, in field patterns ("####.#") and in the
// free form of up to seven significant digits.
//
// Both forms start from the decimal form of the exact value held and round half up
// (ties away from zero) on it. The formatting functions are pure; the two writers put
// the text on the console through the text stream. Calls: the console text stream
// and raiseFailure (pattern faults).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "console/console.h"

namespace korvane {

// One numeric field: `before` positions before the point (the sign takes one of them)
// and `places` after it (0: no point). The text has the field's width unless the value
// does not fit: then "%" and all its digits, or "%" and an exponent form.
std::string formatField(float value, int before, int places);

// The values written through a pattern of fields and literal text. The pattern starts
// over when the values outnumber its fields, and the text stops after the literal text
// that follows the last field used. A pattern without a field, or with a field longer
// than 24 characters, raises "Illegal function call".
std::string formatPattern(std::string_view pattern, std::span<const float> values);

// The free form: a sign position ("-" or a blank), the number in plain or exponent
// notation with at most seven significant digits, then one blank.
std::string formatFree(float value);

// formatPattern at the cursor, then the line is ended.
void writeFormattedLine(Console& console, std::string_view pattern, std::span<const float> values);

// formatFree at the cursor, on the next line when it does not fit in the rest of this
// one (and the cursor is not in column 1). The line is not ended.
void writeFreeNumber(Console& console, float value);

}  // namespace korvane
