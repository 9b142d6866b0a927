// console: converting an entered line into the value that a prompt asks for.
//
// Pure functions of the line: they read nothing else and write nothing. Prompted
// entry calls them when ENTER is pressed and answers a refused line with "Redo from
// start". Calls nothing outside this file but the failure codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"

namespace korvane {

struct NumberConversion {
  // Value: `value` holds the number. Refused: the line is not one number. Failed: the
  // number cannot be taken (Overflow or TypeMismatch in `code`); the entry shows the
  // message, then asks again like a refused line.
  enum class Outcome { Value, Refused, Failed } outcome = Outcome::Refused;
  float value = 0.0f;
  FailureCode code = FailureCode::Overflow;
};

// A line as a single-precision number: decimal (blanks inside ignored, E or D
// exponent, at most 18 significant digits used) or &H / &O / & radix form, an optional
// type character, then only blanks. An empty line gives 0.
NumberConversion convertNumber(std::string_view line);

// digits x 10^power as a double, the way number entry rounds it: exactly, to the
// nearest value with a 64-bit significand (ties to even), then that to the nearest
// double (denormals included). nullopt when the second rounding passes the largest
// double. Computed on whole numbers alone, so it gives the same bits on every
// processor. For |power| up to a few thousand; digits below 10^19.
std::optional<double> decimalToDouble(std::uint64_t digits, long power);

// A line as a text: quoted (taken literally up to the closing quote, then only blanks)
// or unquoted (trailing blanks removed; a comma refuses). nullopt when refused.
std::optional<std::string> convertText(std::string_view line);

}  // namespace korvane
