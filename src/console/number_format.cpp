#include "console/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/failure.h"
#include "base/failure_sites.h"
#include "base/float_text.h"
#include "console/number_digits.h"

namespace korvane {

using detail::DigitRun;
using detail::exactDigits;
using detail::roundInPlace;

namespace {

constexpr int kFreeDigits = 7;
constexpr int kMaxFieldLength = 24;
// A field that overflows by more than this many positions is shown in exponent form.
constexpr int kMaxPlainOverflow = 4;

// The count of d[0..count) once its trailing zeros are dropped (one digit stays).
int withoutTrailingZeros(const char* d, int count) {
  while (count > 1 && d[count - 1] == '0') --count;
  return count;
}

}  // namespace

int detail::roundInPlace(char* d, int count, int& exponent, int keep) {
  if (keep >= count) return count;
  const bool up = keep >= 0 && d[keep] >= '5';
  if (keep <= 0 || (up && std::all_of(d, d + keep, [](char c) { return c == '9'; }))) {
    d[0] = up ? '1' : '0';
    exponent = up ? exponent + 1 : 0;
    return 1;
  }
  if (up) {
    int i = keep - 1;
    while (d[i] == '9') d[i--] = '0';
    ++d[i];
  }
  return withoutTrailingZeros(d, keep);
}

namespace {

DigitRun rounded(DigitRun run, int keep) {
  if (keep < 0) return {};
  run.count = roundInPlace(run.digits, run.count, run.exponent, keep);
  return run;
}

}  // namespace

// The float's exact value correctly rounded to 16 significant digits (the digits of
// printf's "%.15e": checked for every positive float by tools/check_float_text.cpp).
DigitRun detail::exactDigits(float value, bool& negative) {
  negative = false;
  DigitRun run;
  if (value == 0.0f || !std::isfinite(value)) return run;
  const SixteenDigits sixteen = sixteenDigitsOf(value);
  std::copy(sixteen.digits, sixteen.digits + kFormDigits, run.digits);
  negative = value < 0.0f;
  run.count = withoutTrailingZeros(run.digits, kFormDigits);
  run.exponent = sixteen.exponent + 1;
  return run;
}

namespace {

void appendRepeated(std::string& out, int count, char c) {
  if (count > 0) out.append(static_cast<std::size_t>(count), c);
}

// The digits at positions first .. first + count - 1 (counted from 1), with zeros for
// positions the string does not reach, on either side.
void appendDigitsAt(std::string& out, const DigitRun& d, int first, int count) {
  for (int pos = first; pos < first + count; ++pos) out += d.at(pos);
}

// Right-aligned in `before` positions: the sign, then the `integerCount` integer
// digits (positions 1 on of d), or "0" when there are none and a position is free;
// then the point and `places` decimal digits from position decimalsFrom on.
void appendLaidOut(std::string& out, int before, bool negative, const DigitRun& d, int integerCount,
                   int decimalsFrom, int places) {
  const int used = integerCount + (negative ? 1 : 0);
  const bool zeroBeforePoint = integerCount == 0 && used < before;
  appendRepeated(out, before - used - (zeroBeforePoint ? 1 : 0), ' ');
  if (negative) out += '-';
  if (zeroBeforePoint) out += '0';
  appendDigitsAt(out, d, 1, integerCount);
  if (places > 0) {
    out += '.';
    appendDigitsAt(out, d, decimalsFrom, places);
  }
}

// "E", the sign of the exponent and at least two digits of it.
void appendExponent(std::string& out, int exponent) {
  out += 'E';
  out += exponent >= 0 ? '+' : '-';
  char text[12];
  const int magnitude = std::abs(exponent);
  if (magnitude < 10) out += '0';
  out.append(text, std::to_chars(text, text + sizeof text, magnitude).ptr);
}

// A field overflowing by more than four positions: the leading digits in the field's
// positions (one kept for the sign), then an exponent.
void appendFieldExponentForm(std::string& out, const DigitRun& value, bool negative, int before, int places) {
  int shown = before - 1;
  int count = shown + places;
  if (count == 0) {
    count = 1;
    shown = 1;
  }
  const DigitRun r = rounded(value, count);
  appendLaidOut(out, before, negative, r, r.isZero() ? 0 : std::max(shown, 0), shown + 1, places);
  appendExponent(out, r.exponent - shown);
}

void appendField(std::string& out, float value, int before, int places) {
  bool negative = false;
  const DigitRun m = exactDigits(value, negative);
  // Rounded half up to `places` decimal places; a negative value that rounds to zero
  // keeps its minus sign.
  const DigitRun r = (m.isZero() || m.exponent + places < 0) ? DigitRun{} : rounded(m, m.exponent + places);
  const int integerCount = r.isZero() ? 0 : std::max(r.exponent, 0);
  const int used = integerCount + (negative ? 1 : 0);
  if (used <= before) {
    appendLaidOut(out, before, negative, r, integerCount, r.exponent + 1, places);
    return;
  }
  out += '%';
  if (used - before > kMaxPlainOverflow) {
    appendFieldExponentForm(out, r, negative, before, places);
    return;
  }
  if (negative) out += '-';
  appendDigitsAt(out, r, 1, integerCount);
  if (places > 0) {
    out += '.';
    appendDigitsAt(out, r, r.exponent + 1, places);
  }
}

struct PatternField {
  std::size_t start;
  std::size_t length;
  int before;
  int places;
};

std::size_t hashesFrom(std::string_view pattern, std::size_t p) {
  std::size_t q = p;
  while (q < pattern.size() && pattern[q] == '#') ++q;
  return q - p;
}

// The first field at or after `from`, or a field of length 0 at the pattern's end. A
// field is a run of "#", optionally followed by "." and a further run of "#".
PatternField nextField(std::string_view pattern, std::size_t from) {
  const std::size_t i = std::min(pattern.find('#', from), pattern.size());
  const std::size_t before = hashesFrom(pattern, i);
  if (before == 0) return {pattern.size(), 0, 0, 0};
  std::size_t places = 0;
  if (i + before < pattern.size() && pattern[i + before] == '.') places = hashesFrom(pattern, i + before + 1);
  const std::size_t length = before + (places > 0 ? places + 1 : 0);
  return {i, length, static_cast<int>(before), static_cast<int>(places)};
}

// The next field, as nextField finds it; a field longer than 24 characters is a fault.
PatternField checkedField(std::string_view pattern, std::size_t from) {
  const PatternField f = nextField(pattern, from);
  if (f.length > kMaxFieldLength) raiseFailure(FailureCode::IllegalFunctionCall, site::patternFieldTooLong);
  return f;
}

// Plain notation when no more than seven digits stand before the point and no more
// than seven after it; no "0" stands before the point.
void appendFreeNumber(std::string& out, const DigitRun& r) {
  const int k = r.count;
  const int e = r.exponent;
  const char* d = r.digits;
  if (e <= kFreeDigits && e - k >= -kFreeDigits) {
    if (e >= k) {
      out.append(d, static_cast<std::size_t>(k));
      appendRepeated(out, e - k, '0');
    } else if (e > 0) {
      out.append(d, static_cast<std::size_t>(e));
      out += '.';
      out.append(d + e, static_cast<std::size_t>(k - e));
    } else {
      out += '.';
      appendRepeated(out, -e, '0');
      out.append(d, static_cast<std::size_t>(k));
    }
    return;
  }
  out += d[0];
  if (k > 1) {
    out += '.';
    out.append(d + 1, static_cast<std::size_t>(k - 1));
  }
  appendExponent(out, e - 1);
}

}  // namespace

std::string formatField(float value, int before, int places) {
  std::string text;
  appendField(text, value, before, places);
  return text;
}

// One walk through the pattern finds the fields in order, and the rest of the pattern
// is checked after the last value: a fault raises before any text is handed out, and
// the first fault in the pattern is the one raised.
std::string formatPattern(std::string_view pattern, std::span<const float> values) {
  std::string text;
  text.reserve(pattern.size() + 8 * values.size());
  std::size_t pos = 0;
  for (float value : values) {
    PatternField f = checkedField(pattern, pos);
    if (f.length == 0) {
      if (pos == 0) break;  // no field at all
      text += pattern.substr(pos);
      pos = 0;
      f = checkedField(pattern, 0);
    }
    text += pattern.substr(pos, f.start - pos);
    appendField(text, value, f.before, f.places);
    pos = f.start + f.length;
  }
  const PatternField stop = checkedField(pattern, pos);
  if (stop.length == 0 && pos == 0) raiseFailure(FailureCode::IllegalFunctionCall, site::patternWithoutField);
  for (PatternField f = stop; f.length > 0;) f = checkedField(pattern, f.start + f.length);
  text += pattern.substr(pos, stop.start - pos);
  return text;
}

std::string formatFree(float value) {
  if (value == 0.0f) return " 0 ";
  bool negative = false;
  const DigitRun r = rounded(exactDigits(value, negative), kFreeDigits);
  std::string text(1, negative ? '-' : ' ');
  appendFreeNumber(text, r);
  text += ' ';
  return text;
}

void writeFormattedLine(Console& console, std::string_view pattern, std::span<const float> values) {
  writeChars(console, formatPattern(pattern, values));
  endLine(console);
}

// The room is the columns from the cursor to column 80, both included; none while a
// wrap is waiting.
void writeFreeNumber(Console& console, float value) {
  std::string text = formatFree(value);
  const int column = console.screen.cursorCol;
  const int room = wrapIsWaiting(console.screen) ? 0 : kColumns - column + 1;
  if (column != 1 && static_cast<int>(text.size()) > room) endLine(console);
  writeChars(console, text);
}

}  // namespace korvane
