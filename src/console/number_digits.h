// console: the decimal digits that number formatting starts from, for its own file and
// for the tests that hold it to the exact conversion (tests/support/decimal_form.h).
#pragma once

namespace korvane::detail {

// The digits of the decimal form: 16 significant digits reach every float's exact value
// far enough for the rounding of every field.
constexpr int kFormDigits = 16;

// Digits in a buffer of their own, with no allocation: d1..dk and an exponent e for the
// magnitude 0.d1d2..dk x 10^e, no trailing zeros; zero is "0" with e = 0.
struct DigitRun {
  char digits[kFormDigits] = {'0'};
  int count = 1;
  int exponent = 0;
  bool isZero() const { return count == 1 && digits[0] == '0'; }
  // The digit at position pos, counted from 1; '0' where the string does not reach.
  char at(int pos) const { return !isZero() && pos >= 1 && pos <= count ? digits[pos - 1] : '0'; }
};

// d[0..count) with exponent e rounded half up to `keep` significant digits, in place;
// gives the new count, and sets d to "0" and e to 0 when the rounding gives zero.
int roundInPlace(char* d, int count, int& exponent, int keep);

// The exact value held, as far as 16 significant digits reach, and its sign (zero, of
// either sign, is never negative).
DigitRun exactDigits(float value, bool& negative);

}  // namespace korvane::detail
