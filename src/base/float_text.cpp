#include "base/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <fast_float/fast_float.h>
#include <fmt/compile.h>
#include <fmt/format.h>

namespace korvane {

namespace {

// A finite non-zero number as its significant digits (no leading or trailing zeros)
// and the power of ten of the last digit: value = digits x 10^exponent. The shortest
// round trip of a double has at most 17 digits.
struct Decimal {
  bool negative = false;
  char digits[24];
  int count = 0;
  int exponent = 0;
};

// fmt's shortest text is fixed ("123.45", "0.0001", "100000") or scientific ("1e-05",
// "3.4028235e+38"); either gives the same digits.
Decimal decimalOf(const char* text, const char* end) {
  Decimal d;
  if (*text == '-') {
    d.negative = true;
    ++text;
  }
  bool afterPoint = false;
  for (; text != end && *text != 'e'; ++text) {
    if (*text == '.') {
      afterPoint = true;
      continue;
    }
    if (afterPoint) --d.exponent;
    if (d.count == 0 && *text == '0') continue;
    d.digits[d.count++] = *text;
  }
  if (text != end) {
    int written = 0;
    std::from_chars(text + (text[1] == '+' ? 2 : 1), end, written);
    d.exponent += written;
  }
  while (d.digits[d.count - 1] == '0') {
    --d.count;
    ++d.exponent;
  }
  return d;
}

// The lengths of both forms, sign left out: to_chars takes the shorter, fixed on a tie.
int fixedLength(const Decimal& d) {
  if (d.exponent >= 0) return d.count + d.exponent;
  if (d.count + d.exponent > 0) return d.count + 1;
  return 2 - d.exponent;
}
int scientificExponent(const Decimal& d) { return d.exponent + d.count - 1; }
int scientificLength(const Decimal& d) {
  const int e = std::abs(scientificExponent(d));
  return d.count + (d.count > 1 ? 1 : 0) + 2 + (e >= 100 ? 3 : 2);
}

void appendDigits(std::string& out, const Decimal& d, int from, int to) {
  out.append(d.digits + from, static_cast<std::size_t>(to - from));
}

std::string fixedForm(const Decimal& d) {
  std::string out(d.negative ? "-" : "");
  out.reserve(32);
  const int integerDigits = d.count + d.exponent;
  if (integerDigits > 0) {
    appendDigits(out, d, 0, integerDigits);
    out += '.';
    appendDigits(out, d, integerDigits, d.count);
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-integerDigits), '0');
    appendDigits(out, d, 0, d.count);
  }
  return out;
}

std::string scientificForm(const Decimal& d) {
  std::string out(d.negative ? "-" : "");
  out.reserve(32);
  out += d.digits[0];
  if (d.count > 1) {
    out += '.';
    appendDigits(out, d, 1, d.count);
  }
  const int e = scientificExponent(d);
  out += e < 0 ? "e-" : "e+";
  const int magnitude = std::abs(e);
  if (magnitude < 10) out += '0';
  char text[8];
  out.append(text, fmt::format_to(text, FMT_COMPILE("{}"), magnitude));
  return out;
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
  char text[64] = {};
  const Decimal d = decimalOf(text, fmt::format_to(text, FMT_COMPILE("{}"), value));
  if (fixedLength(d) > scientificLength(d)) return scientificForm(d);
  // A whole number in fixed notation shows its exact value, not zeros after the
  // shortest digits ("29356738560", not "29356739000").
  if (d.exponent >= 0) return std::string(text, fmt::format_to(text, FMT_COMPILE("{:.0f}"), value));
  return fixedForm(d);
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
