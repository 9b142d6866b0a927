#include "console/number_input.h"

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <limits>

namespace korvane {

namespace {

using Outcome = NumberConversion::Outcome;

// The decimal value is scaled with a 64-bit significand before it is rounded to
// double; another long double would give other digits, so refuse to build.
static_assert(std::numeric_limits<long double>::digits == 64,
              "number entry needs a long double with a 64-bit significand");

constexpr char kBlank = ' ';
constexpr std::size_t kSignificantDigits = 18;
// A value of at least 10^400 is far beyond double and one below 10^-400 rounds to zero
// in double, so neither needs converting (and the scaling can never overflow).
constexpr long kMagnitudeLimit = 400;
// An exponent's value stops growing here (its further digits are still read and
// taken); an exponent this large is beyond every limit above.
constexpr long kExponentClamp = 1000000;

// The smallest magnitudes that round past the largest double and the largest float:
// the largest value plus half a unit in its last place. At exactly that value the tie
// goes to the even neighbour, which is the overflow.
constexpr long double kDoubleOverflowEdge =
    static_cast<long double>(std::numeric_limits<double>::max()) + 0x1p970L;
constexpr double kFloatOverflowEdge =
    static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;

// What the reading of a number gives: its value, rounded to double, and where its
// last character ends. `whole` says it was written without a point or an exponent,
// which the type characters % and & need.
struct Scan {
  Outcome outcome = Outcome::Value;
  FailureCode code = FailureCode::Overflow;
  double value = 0.0;
  bool whole = true;
  std::size_t end = 0;
};

Scan scanRefused() { return {Outcome::Refused, FailureCode::Overflow, 0.0, false, 0}; }
Scan scanFailed(FailureCode code) { return {Outcome::Failed, code, 0.0, false, 0}; }

std::size_t skipBlanks(std::string_view line, std::size_t pos) {
  while (pos < line.size() && line[pos] == kBlank) ++pos;
  return pos;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int digitValue(char c, int radix) {
  c = upper(c);
  int digit = -1;
  if (isDigit(c)) digit = c - '0';
  else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
  return digit < radix ? digit : -1;
}

// &H hexadecimal, &O or & octal. Up to 16 bits the digits are a signed 16-bit number,
// above that a signed 32-bit one; a digit that would pass 32 bits is left over.
Scan scanRadix(std::string_view line, std::size_t pos) {
  int radix = 8;
  if (pos < line.size() && upper(line[pos]) == 'H') {
    radix = 16;
    ++pos;
  } else if (pos < line.size() && upper(line[pos]) == 'O') {
    ++pos;
  }
  std::uint64_t digits = 0;
  for (; pos < line.size(); ++pos) {
    int digit = digitValue(line[pos], radix);
    if (digit < 0) break;
    digits = digits * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
    if (digits > 0xFFFFFFFFu) return scanRefused();
  }
  std::int32_t n = digits <= 0xFFFFu
                       ? static_cast<std::int16_t>(static_cast<std::uint16_t>(digits))
                       : static_cast<std::int32_t>(static_cast<std::uint32_t>(digits));
  return {Outcome::Value, FailureCode::Overflow, static_cast<double>(n), true, pos};
}

// Reads a decimal number in which blanks count for nothing and letters for their
// upper case. `end` follows the last character taken.
struct Reader {
  std::string_view line;
  std::size_t pos;
  std::size_t end;

  char peek() {
    pos = skipBlanks(line, pos);
    return pos < line.size() ? upper(line[pos]) : '\0';
  }
  void take() { end = ++pos; }
};

// The significant digits kept (at most 18, the rest only move the point) and the
// power of ten that scales them to the value written.
struct Significand {
  std::string digits;
  long scale = 0;
};

void addDigit(Significand& s, char digit, bool afterPoint) {
  if (s.digits.empty() && digit == '0') {
    if (afterPoint) --s.scale;
  } else if (s.digits.size() < kSignificantDigits) {
    s.digits += digit;
    if (afterPoint) --s.scale;
  } else if (!afterPoint) {
    ++s.scale;
  }
}

long readExponent(Reader& r) {
  bool negative = false;
  char c = r.peek();
  if (c == '+' || c == '-') {
    negative = c == '-';
    r.take();
  }
  long exponent = 0;
  for (c = r.peek(); isDigit(c); c = r.peek()) {
    exponent = std::min(exponent * 10 + (c - '0'), kExponentClamp);
    r.take();
  }
  return negative ? -exponent : exponent;
}

// The kept digits times ten to the power of their scale plus `exponent`: rounded to a
// 64-bit significand (glibc's strtold rounds correctly), then once more, to double.
Scan scaleToDouble(const Significand& s, long exponent, bool negative) {
  if (s.digits.empty()) return {};
  long power = s.scale + exponent;
  long magnitude = static_cast<long>(s.digits.size()) + power;
  if (magnitude > kMagnitudeLimit) return scanFailed(FailureCode::Overflow);
  if (magnitude < -kMagnitudeLimit) return {};
  std::string text = s.digits + "e" + std::to_string(power);
  long double extended = std::strtold(text.c_str(), nullptr);
  if (extended >= kDoubleOverflowEdge) return scanFailed(FailureCode::Overflow);
  double value = static_cast<double>(extended);
  Scan scan;
  scan.value = negative ? -value : value;
  return scan;
}

Scan scanDecimal(std::string_view line, std::size_t pos) {
  Reader r{line, pos, pos};
  bool negative = false;
  char c = r.peek();
  if (c == '+' || c == '-') {
    negative = c == '-';
    r.take();
  }
  Significand s;
  bool point = false;
  for (c = r.peek(); isDigit(c) || (c == '.' && !point); c = r.peek()) {
    if (c == '.') point = true;
    else addDigit(s, c, point);
    r.take();
  }
  // The exponent letter always starts an exponent, even with no digit after it.
  bool hasExponent = c == 'E' || c == 'D';
  long exponent = 0;
  if (hasExponent) {
    r.take();
    exponent = readExponent(r);
  }
  Scan scan = scaleToDouble(s, exponent, negative);
  scan.whole = !point && !hasExponent;
  scan.end = r.end;
  return scan;
}

bool fitsTypeCharacter(char type, const Scan& scan) {
  switch (type) {
    case '!':
    case '#':
      return true;
    case '%':
      return scan.whole && scan.value >= -32768.0 && scan.value <= 32767.0;
    case '&':
      return scan.whole && scan.value >= -2147483648.0 && scan.value <= 2147483647.0;
    default:
      return false;
  }
}

bool isTypeCharacter(char c) { return c == '!' || c == '#' || c == '%' || c == '&'; }

// A type character directly after the number, then only blanks; then the value is
// stored as a float. A zero is always stored as +0.
NumberConversion finishNumber(std::string_view line, const Scan& scan) {
  std::size_t pos = scan.end;
  if (pos < line.size() && isTypeCharacter(line[pos])) {
    if (!fitsTypeCharacter(line[pos], scan))
      return {Outcome::Failed, 0.0f, FailureCode::TypeMismatch};
    ++pos;
  }
  if (skipBlanks(line, pos) != line.size()) return {Outcome::Refused, 0.0f, FailureCode::Overflow};
  if (std::fabs(scan.value) >= kFloatOverflowEdge)
    return {Outcome::Failed, 0.0f, FailureCode::Overflow};
  float value = static_cast<float>(scan.value);
  if (value == 0.0f) value = std::fabs(value);  // -0 becomes +0
  return {Outcome::Value, value, FailureCode::Overflow};
}

}  // namespace

NumberConversion convertNumber(std::string_view line) {
  std::size_t pos = skipBlanks(line, 0);
  Scan scan = (pos < line.size() && line[pos] == '&') ? scanRadix(line, pos + 1)
                                                      : scanDecimal(line, pos);
  if (scan.outcome != Outcome::Value) return {scan.outcome, 0.0f, scan.code};
  return finishNumber(line, scan);
}

std::optional<std::string> convertText(std::string_view line) {
  std::size_t pos = skipBlanks(line, 0);
  if (pos < line.size() && line[pos] == '"') {
    std::size_t close = line.find('"', pos + 1);
    if (close == std::string_view::npos) return std::string(line.substr(pos + 1));
    if (skipBlanks(line, close + 1) != line.size()) return std::nullopt;
    return std::string(line.substr(pos + 1, close - pos - 1));
  }
  std::string_view text = line.substr(pos);
  // A comma would start a second value; an entry takes one.
  if (text.find(',') != std::string_view::npos) return std::nullopt;
  std::size_t last = text.find_last_not_of(kBlank);
  return std::string(last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1));
}

}  // namespace korvane
