// Test support: the decimal form number formatting starts from, as records the tests,
// the number-formatting fuzz target and tools/check_float_text.cpp compare with the
// exact conversion (tests/support/reference_number_format.h, printf). Nothing of the
// program uses these records; they read the formatting's own digits
// (console/number_digits.h).
#pragma once

#include <string>
#include <string_view>

#include "console/number_digits.h"

namespace korvane {

// A digit string d1..dk and an exponent e: the magnitude 0.d1d2..dk x 10^e. A non-zero
// value has 1 to 16 digits, d1 not 0 and no trailing zeros; zero is "0" with e = 0.
struct Digits {
  std::string digits = "0";
  int exponent = 0;
  bool isZero() const { return digits == "0"; }
};

struct DecimalForm {
  bool negative = false;  // zero, of either sign, is never negative
  Digits magnitude;
};

// The exact value held, as far as 16 significant digits reach.
inline DecimalForm decimalForm(float value) {
  DecimalForm form;
  const detail::DigitRun run = detail::exactDigits(value, form.negative);
  form.magnitude.digits.assign(run.digits, static_cast<std::size_t>(run.count));
  form.magnitude.exponent = run.exponent;
  return form;
}

// The digits rounded half up to `count` significant digits (count >= 0). A carry out
// of the first digit gives "1" one place higher; rounding everything away gives zero.
inline Digits roundDigits(std::string_view digits, int exponent, int count) {
  if (count < 0) return {};
  std::string kept(digits);
  kept.resize(static_cast<std::size_t>(
      detail::roundInPlace(kept.data(), static_cast<int>(kept.size()), exponent, count)));
  return {kept, exponent};
}

}  // namespace korvane
