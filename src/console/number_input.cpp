#include "console/number_input.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace korvane {

namespace {

using Outcome = NumberConversion::Outcome;

constexpr char kBlank = ' ';
constexpr std::size_t kSignificantDigits = 18;
// A value of at least 10^400 is far beyond double and one below 10^-400 rounds to zero
// in double, so neither needs converting (and the scaling can never overflow).
constexpr long kMagnitudeLimit = 400;
// An exponent's value stops growing here (its further digits are still read and
// taken); an exponent this large is beyond every limit above.
constexpr long kExponentClamp = 1000000;

// The smallest magnitude that rounds past the largest float: the largest value plus
// half a unit in its last place. At exactly that value the tie goes to the even
// neighbour, which is the overflow.
constexpr double kFloatOverflowEdge =
    static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;

// A whole number of any size in 32-bit limbs, the lowest first, with no zero limb at
// the top: the exact value of the entered digits and their power of ten.
using BigNumber = std::vector<std::uint32_t>;

void trim(BigNumber& n) {
  while (!n.empty() && n.back() == 0) n.pop_back();
}

BigNumber bigOf(std::uint64_t value) {
  BigNumber n{static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
  trim(n);
  return n;
}

void multiplyBy(BigNumber& n, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : n) {
    const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
    limb = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) n.push_back(static_cast<std::uint32_t>(carry));
}

void multiplyByPowerOfTen(BigNumber& n, long power) {
  for (; power >= 9; power -= 9) multiplyBy(n, 1000000000U);
  for (; power > 0; --power) multiplyBy(n, 10U);
}

int bitLength(const BigNumber& n) {
  if (n.empty()) return 0;
  return static_cast<int>(32 * n.size()) - std::countl_zero(n.back());
}

bool bitAt(const BigNumber& n, int i) {
  const auto limb = static_cast<std::size_t>(i / 32);
  return limb < n.size() && ((n[limb] >> (i % 32)) & 1U) != 0;
}

bool anyBitBelow(const BigNumber& n, int i) {
  for (int b = 0; b < i; ++b)
    if (bitAt(n, b)) return true;
  return false;
}

BigNumber shiftedLeft(const BigNumber& n, int bits) {
  BigNumber out(static_cast<std::size_t>(bits / 32), 0U);
  const int rest = bits % 32;
  std::uint32_t carry = 0;
  for (std::uint32_t limb : n) {
    out.push_back(rest == 0 ? limb : (limb << rest) | carry);
    carry = rest == 0 ? 0 : limb >> (32 - rest);
  }
  if (carry != 0) out.push_back(carry);
  trim(out);
  return out;
}

int compare(const BigNumber& a, const BigNumber& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

void subtract(BigNumber& a, const BigNumber& b) {  // a >= b
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::int64_t d = static_cast<std::int64_t>(a[i]) - borrow - (i < b.size() ? static_cast<std::int64_t>(b[i]) : 0);
    borrow = d < 0 ? 1 : 0;
    a[i] = static_cast<std::uint32_t>(d + (borrow << 32));
  }
  trim(a);
}

// A positive value significand x 2^exponent, the significand's top bit set.
struct Binary64 {
  std::uint64_t significand;
  long exponent;
};

// n x 2^exponent rounded to 64 bits, to nearest with ties to even; `below` says that
// something non-zero lies beneath n.
Binary64 roundTo64Bits(const BigNumber& n, long exponent, bool below) {
  const int length = bitLength(n);
  const int drop = length - 64;
  std::uint64_t significand = 0;
  for (int b = length - 1; b >= std::max(drop, 0); --b) significand = (significand << 1) | (bitAt(n, b) ? 1U : 0U);
  if (drop <= 0) return {significand << -drop, exponent + drop};
  const bool half = bitAt(n, drop - 1);
  const bool sticky = below || anyBitBelow(n, drop - 1);
  if (half && (sticky || (significand & 1) != 0)) {
    ++significand;
    if (significand == 0) return {1ULL << 63, exponent + drop + 1};
  }
  return {significand, exponent + drop};
}

// digits / 10^tens with the quotient carried to at least 66 bits, rounded to 64.
Binary64 quotientTo64Bits(std::uint64_t digits, long tens) {
  BigNumber divisor{1};
  multiplyByPowerOfTen(divisor, tens);
  const int shift = std::max(0, 66 + bitLength(divisor) - static_cast<int>(std::bit_width(digits)));
  BigNumber remainder = shiftedLeft(bigOf(digits), shift);
  BigNumber quotient;
  for (int b = bitLength(remainder) - bitLength(divisor); b >= 0; --b) {
    const BigNumber step = shiftedLeft(divisor, b);
    if (compare(remainder, step) < 0) continue;
    subtract(remainder, step);
    if (quotient.size() <= static_cast<std::size_t>(b / 32)) quotient.resize(static_cast<std::size_t>(b / 32) + 1, 0U);
    quotient[static_cast<std::size_t>(b / 32)] |= 1U << (b % 32);
  }
  return roundTo64Bits(quotient, -shift, !remainder.empty());
}

// The second rounding: 64 bits to a double's 53, or fewer for a denormal.
std::optional<double> toDouble(Binary64 v) {
  constexpr long kBias = 1023;
  const long biased = v.exponent + 63 + kBias;
  if (biased >= 2047) return std::nullopt;
  long drop = 11;
  if (biased <= 0) drop += 1 - biased;
  if (drop > 64) return 0.0;
  std::uint64_t kept = drop == 64 ? 0 : v.significand >> drop;
  const std::uint64_t rest = v.significand << (64 - drop);
  if ((rest >> 63) != 0 && ((rest << 1) != 0 || (kept & 1) != 0)) ++kept;
  // kept x 2^(exponent + drop) lies on the double grid: the scaling is exact.
  const double value = std::ldexp(static_cast<double>(kept), static_cast<int>(v.exponent + drop));
  if (std::isinf(value)) return std::nullopt;
  return value;
}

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
// 64-bit significand, then once more, to double.
Scan scaleToDouble(const Significand& s, long exponent, bool negative) {
  if (s.digits.empty()) return {};
  long power = s.scale + exponent;
  long magnitude = static_cast<long>(s.digits.size()) + power;
  if (magnitude > kMagnitudeLimit) return scanFailed(FailureCode::Overflow);
  if (magnitude < -kMagnitudeLimit) return {};
  const std::optional<double> value = decimalToDouble(std::stoull(s.digits), power);
  if (!value) return scanFailed(FailureCode::Overflow);
  Scan scan;
  scan.value = negative ? -*value : *value;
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

std::optional<double> decimalToDouble(std::uint64_t digits, long power) {
  if (digits == 0) return 0.0;
  if (power < 0) return toDouble(quotientTo64Bits(digits, -power));
  BigNumber n = bigOf(digits);
  multiplyByPowerOfTen(n, power);
  return toDouble(roundTo64Bits(n, 0, false));
}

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
