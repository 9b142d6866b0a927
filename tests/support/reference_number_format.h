// Number formatting as it was first written, on printf's "%.15e" and one string per
// piece of text: the reference that the faster formatting must match character for
// character. Used by the console's tests and the number-formatting fuzz target;
// nothing in src/ uses it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "base/failure_sites.h"
#include "console/number_format.h"
#include "support/decimal_form.h"

namespace korvane::test::reference {

// Declared first, so that the names below find these and not the ones in use.
inline DecimalForm decimalForm(float value);
inline Digits roundDigits(std::string_view digits, int exponent, int count);

constexpr int kFormDigits = 16;
constexpr int kFreeDigits = 7;
constexpr int kMaxFieldLength = 24;
// A field that overflows by more than this many positions is shown in exponent form.
constexpr int kMaxPlainOverflow = 4;

inline void dropTrailingZeros(std::string& digits) {
  std::size_t last = digits.find_last_not_of('0');
  digits.erase(last == std::string::npos ? 1 : last + 1);
}

// The digits at positions first .. first + count - 1 of the digit string (counted from
// 1), with zeros for positions the string does not reach, on either side.
inline std::string digitsAt(const Digits& d, int first, int count) {
  std::string out;
  for (int pos = first; pos < first + count; ++pos) {
    bool inside = !d.isZero() && pos >= 1 && pos <= static_cast<int>(d.digits.size());
    out += inside ? d.digits[pos - 1] : '0';
  }
  return out;
}

// The digits before the point: none for zero or a value below 1.
inline std::string integerDigits(const Digits& d, int count) {
  return (d.isZero() || count <= 0) ? std::string() : digitsAt(d, 1, count);
}

// Right-aligned in `before` positions: the sign, then the integer digits, or "0" when
// there are none and a position is free; then the point and the decimal digits.
inline std::string layOut(int before, bool negative, const std::string& integer,
                   const std::string& decimals, bool point) {
  int used = static_cast<int>(integer.size()) + (negative ? 1 : 0);
  bool zeroBeforePoint = integer.empty() && used < before;
  int blanks = before - used - (zeroBeforePoint ? 1 : 0);
  std::string text(static_cast<std::size_t>(std::max(blanks, 0)), ' ');
  if (negative) text += '-';
  text += zeroBeforePoint ? std::string("0") : integer;
  if (point) text += "." + decimals;
  return text;
}

// "E", the sign of the exponent and at least two digits of it.
inline std::string exponentText(int exponent) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "E%c%02d", exponent >= 0 ? '+' : '-', std::abs(exponent));
  return buf;
}

// A field overflowing by more than four positions: the leading digits in the field's
// positions (one kept for the sign), then an exponent.
inline std::string fieldExponentForm(const Digits& rounded, bool negative, int before, int places) {
  int shown = before - 1;
  int count = shown + places;
  if (count == 0) {
    count = 1;
    shown = 1;
  }
  Digits r = roundDigits(rounded.digits, rounded.exponent, count);
  std::string text = layOut(before, negative, integerDigits(r, shown),
                            digitsAt(r, shown + 1, places), places > 0);
  return text + exponentText(r.exponent - shown);
}

struct PatternField {
  std::size_t start;
  std::size_t length;
  int before;
  int places;
};

// A field is a run of "#", optionally followed by "." and a further run of "#".
inline std::vector<PatternField> patternFields(std::string_view pattern) {
  std::vector<PatternField> fields;
  std::size_t i = 0;
  auto hashesFrom = [&](std::size_t p) {
    std::size_t q = p;
    while (q < pattern.size() && pattern[q] == '#') ++q;
    return q - p;
  };
  while (i < pattern.size()) {
    std::size_t before = hashesFrom(i);
    if (before == 0) {
      ++i;
      continue;
    }
    std::size_t places = 0;
    if (i + before < pattern.size() && pattern[i + before] == '.') places = hashesFrom(i + before + 1);
    std::size_t length = before + (places > 0 ? places + 1 : 0);
    if (length > kMaxFieldLength) raiseFailure(FailureCode::IllegalFunctionCall, site::patternFieldTooLong);
    fields.push_back({i, length, static_cast<int>(before), static_cast<int>(places)});
    i += length;
  }
  if (fields.empty()) raiseFailure(FailureCode::IllegalFunctionCall, site::patternWithoutField);
  return fields;
}

// Plain notation when no more than seven digits stand before the point and no more
// than seven after it; no "0" stands before the point.
inline std::string freeNumber(const Digits& r) {
  const std::string& d = r.digits;
  int k = static_cast<int>(d.size());
  int e = r.exponent;
  if (e <= kFreeDigits && e - k >= -kFreeDigits) {
    if (e >= k) return d + std::string(static_cast<std::size_t>(e - k), '0');
    if (e > 0) return d.substr(0, e) + "." + d.substr(e);
    std::string text(1, '.');
    text.append(static_cast<std::size_t>(-e), '0');
    return text + d;
  }
  std::string mantissa = d.substr(0, 1);
  if (k > 1) {
    mantissa += '.';
    mantissa += d.substr(1);
  }
  return mantissa + exponentText(e - 1);
}


// printf's "%.15e" of the double holding the float (exactly) is correctly rounded from
// the exact binary value: its 16 digits are d1..d16 and its exponent is e - 1.
inline DecimalForm decimalForm(float value) {
  if (value == 0.0f) return {};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*e", kFormDigits - 1, std::fabs(static_cast<double>(value)));
  DecimalForm form;
  form.negative = value < 0.0f;
  form.magnitude.digits.clear();
  const char* p = buf;
  for (; *p != '\0' && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') form.magnitude.digits += *p;
  if (*p != 'e' || form.magnitude.digits.empty()) return {};
  form.magnitude.exponent = std::atoi(p + 1) + 1;
  dropTrailingZeros(form.magnitude.digits);
  return form;
}

inline Digits roundDigits(std::string_view digits, int exponent, int count) {
  if (count < 0) return {};
  if (count >= static_cast<int>(digits.size())) return {std::string(digits), exponent};
  if (count == 0) return digits[0] >= '5' ? Digits{"1", exponent + 1} : Digits{};
  std::string kept(digits.substr(0, static_cast<std::size_t>(count)));
  if (digits[static_cast<std::size_t>(count)] >= '5') {
    int i = count - 1;
    while (i >= 0 && kept[i] == '9') kept[i--] = '0';
    if (i < 0) return {"1", exponent + 1};
    ++kept[i];
  }
  dropTrailingZeros(kept);
  return {kept, exponent};
}

inline std::string formatField(float value, int before, int places) {
  DecimalForm form = decimalForm(value);
  const Digits& m = form.magnitude;
  // Rounded half up to `places` decimal places; a negative value that rounds to zero
  // keeps its minus sign.
  Digits rounded = (m.isZero() || m.exponent + places < 0)
                       ? Digits{}
                       : roundDigits(m.digits, m.exponent, m.exponent + places);
  std::string integer = integerDigits(rounded, rounded.exponent);
  std::string decimals = digitsAt(rounded, rounded.exponent + 1, places);
  int used = static_cast<int>(integer.size()) + (form.negative ? 1 : 0);
  if (used <= before) return layOut(before, form.negative, integer, decimals, places > 0);
  std::string text(1, '%');
  if (used - before > kMaxPlainOverflow) return text + fieldExponentForm(rounded, form.negative, before, places);
  if (form.negative) text += '-';
  text += integer;
  if (places > 0) {
    text += '.';
    text += decimals;
  }
  return text;
}

inline std::string formatPattern(std::string_view pattern, std::span<const float> values) {
  const std::vector<PatternField> fields = patternFields(pattern);
  std::string text;
  std::size_t pos = 0;
  std::size_t next = 0;
  for (float value : values) {
    if (next == fields.size()) {
      text += pattern.substr(pos);
      pos = 0;
      next = 0;
    }
    const PatternField& f = fields[next++];
    text += pattern.substr(pos, f.start - pos);
    text += formatField(value, f.before, f.places);
    pos = f.start + f.length;
  }
  std::size_t stop = next < fields.size() ? fields[next].start : pattern.size();
  text += pattern.substr(pos, stop - pos);
  return text;
}

inline std::string formatFree(float value) {
  if (value == 0.0f) return " 0 ";
  DecimalForm form = decimalForm(value);
  Digits r = roundDigits(form.magnitude.digits, form.magnitude.exponent, kFreeDigits);
  std::string text(1, form.negative ? '-' : ' ');
  text += freeNumber(r);
  text += ' ';
  return text;
}

}  // namespace korvane::test::reference
