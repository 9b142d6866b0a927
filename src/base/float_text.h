// base: the one text of a binary floating-point number and its one reading, for every
// build (the WebAssembly build's C++ library has no floating-point to_chars or
// from_chars). The digits come from fmt (shortest round trip, and exact fixed-precision
// conversion) and the reading from fast_float; the layout is std::to_chars's.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace korvane {

// The shortest decimal text that reads back as the same float, laid out as
// std::to_chars(float) lays it out: fixed notation unless the scientific form
// ("1e+10", "3.4028235e+38") is shorter; "inf", "-inf", "nan" for the others.
std::string shortestText(float value);
// The same for a double: the shortest text that reads back as the same double.
std::string shortestText(double value);

// `value` in scientific form with `decimals` digits after the point, correctly rounded
// (printf's "%.*e": "d.ddde+XX", at least two exponent digits).
std::string scientificText(double value, int decimals);

// The magnitude of a finite non-zero float correctly rounded to 16 significant digits
// (to nearest, ties to even): the digits of scientificText(|value|, 15), d1 not 0, and
// the power of ten of d1. Computed from the float's bits in integers, with no text.
struct SixteenDigits {
  char digits[16];
  int exponent;
};
SixteenDigits sixteenDigitsOf(float value);

// Reads a decimal number from the start of [first, last) as std::from_chars(double)
// does in its general format (an optional '-', digits with an optional point and
// exponent, or inf and nan; no '+', no blanks, the C locale's point): `ptr` is the end
// of what was read; `ec` is std::errc::invalid_argument when nothing was, and
// std::errc::result_out_of_range when the number lies beyond double's range or is not
// zero but rounds to zero. `value` is set only when `ec` is success.
struct DecimalRead {
  const char* ptr;
  std::errc ec;
};
DecimalRead readDecimal(const char* first, const char* last, double& value);

}  // namespace korvane
