#include "base/float_text.h"

#include <cmath>
#include <cstdlib>

#include <fast_float/fast_float.h>
#include <fmt/format.h>

namespace korvane {

namespace {

// A finite non-zero number as its significant digits (no leading or trailing zeros)
// and the power of ten of the last digit: value = digits x 10^exponent.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

// fmt's shortest text is fixed ("123.45", "0.0001", "100000") or scientific ("1e-05",
// "3.4028235e+38"); either gives the same digits.
Decimal decimalOf(std::string_view text) {
  Decimal d;
  if (text.front() == '-') {
    d.negative = true;
    text.remove_prefix(1);
  }
  int pointShift = 0;
  bool afterPoint = false;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (text[i] == '.') {
      afterPoint = true;
      continue;
    }
    if (afterPoint) --pointShift;
    if (d.digits.empty() && text[i] == '0') continue;
    d.digits += text[i];
  }
  if (i < text.size()) pointShift += std::atoi(text.data() + i + 1);
  std::size_t last = d.digits.find_last_not_of('0');
  pointShift += static_cast<int>(d.digits.size() - 1 - last);
  d.digits.erase(last + 1);
  d.exponent = pointShift;
  return d;
}

std::string fixedForm(const Decimal& d) {
  const int n = static_cast<int>(d.digits.size());
  const int integerDigits = n + d.exponent;
  std::string out = d.negative ? "-" : "";
  if (d.exponent >= 0) return out + d.digits + std::string(static_cast<std::size_t>(d.exponent), '0');
  if (integerDigits > 0)
    return out + d.digits.substr(0, static_cast<std::size_t>(integerDigits)) + "." +
           d.digits.substr(static_cast<std::size_t>(integerDigits));
  return out + "0." + std::string(static_cast<std::size_t>(-integerDigits), '0') + d.digits;
}

std::string scientificForm(const Decimal& d) {
  const int e = d.exponent + static_cast<int>(d.digits.size()) - 1;
  std::string out = d.negative ? "-" : "";
  out += d.digits.front();
  if (d.digits.size() > 1) out += "." + d.digits.substr(1);
  out += e < 0 ? "e-" : "e+";
  const int magnitude = std::abs(e);
  if (magnitude < 10) out += '0';
  return out + std::to_string(magnitude);
}

// A digit 1-9 among the significant part (before any exponent) of a number's text.
bool hasNonZeroDigit(const char* first, const char* last) {
  for (const char* p = first; p != last && *p != 'e' && *p != 'E'; ++p)
    if (*p >= '1' && *p <= '9') return true;
  return false;
}

template <typename Float>
std::string shortestOf(Float value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  const Decimal d = decimalOf(fmt::format("{}", value));
  std::string fixed = fixedForm(d);
  std::string scientific = scientificForm(d);
  if (fixed.size() > scientific.size()) return scientific;
  // A whole number in fixed notation shows its exact value, not zeros after the
  // shortest digits ("29356738560", not "29356739000").
  if (d.exponent > 0) return fmt::format("{:.0f}", value);
  return fixed;
}

}  // namespace

std::string shortestText(float value) { return shortestOf(value); }
std::string shortestText(double value) { return shortestOf(value); }

std::string scientificText(double value, int decimals) {
  return fmt::format("{:.{}e}", value, decimals);
}

DecimalRead readDecimal(const char* first, const char* last, double& value) {
  double read = 0;
  const fast_float::from_chars_result r = fast_float::from_chars(first, last, read);
  if (r.ec != std::errc()) return {first, std::errc::invalid_argument};
  // A numeral (not inf or nan) that came out infinite or zero lies beyond the range.
  const char* p = *first == '-' ? first + 1 : first;
  const bool numeral = *p == '.' || (*p >= '0' && *p <= '9');
  if (numeral && (std::isinf(read) || (read == 0 && hasNonZeroDigit(first, r.ptr))))
    return {r.ptr, std::errc::result_out_of_range};
  value = read;
  return {r.ptr, std::errc()};
}

}  // namespace korvane
