// Entry conversion on arbitrary lines of up to 255 bytes.
//
// Rules: neither conversion throws. convertNumber gives a value or a refusal, and
// fails only with Overflow or TypeMismatch; a value is finite and a zero is +0. Case,
// leading blanks and trailing blanks do not change a number; leading blanks do not
// change a text. A plain decimal line (sign, digits with a point, exponent, at most
// a "!" or "#") converts to within one unit in the last place of the C library's
// reading of it. A text is what the quoting rules say it is.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "console/line_editor.h"
#include "console/number_input.h"
#include "fuzz_check.h"

namespace {

using korvane::FailureCode;
using korvane::NumberConversion;
using Outcome = NumberConversion::Outcome;

std::string upperCase(std::string_view line) {
  std::string out(line);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool sameConversion(const NumberConversion& a, const NumberConversion& b) {
  if (a.outcome != b.outcome) return false;
  if (a.outcome == Outcome::Failed) return a.code == b.code;
  if (a.outcome == Outcome::Value) return std::memcmp(&a.value, &b.value, sizeof a.value) == 0;
  return true;
}

NumberConversion convertOrAbort(std::string_view line) {
  try {
    return korvane::convertNumber(line);
  } catch (...) {
    korvane::fuzz::broken("convertNumber never throws", __FILE__, __LINE__);
  }
}

std::optional<std::string> convertTextOrAbort(std::string_view line) {
  try {
    return korvane::convertText(line);
  } catch (...) {
    korvane::fuzz::broken("convertText never throws", __FILE__, __LINE__);
  }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number with no blank and no other letter than the exponent's, in the form
// the C library reads too: [sign] digits with at most one point (at least one digit)
// [E|D [sign] digits], then at most "!" or "#". Gives the text strtod reads, or "".
std::string plainDecimal(std::string_view line) {
  std::size_t i = 0;
  std::string text;
  auto sign = [&] {
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) text += line[i++];
  };
  sign();
  bool digit = false, point = false;
  for (; i < line.size() && (isDigit(line[i]) || (line[i] == '.' && !point)); ++i) {
    point = point || line[i] == '.';
    digit = digit || isDigit(line[i]);
    text += line[i];
  }
  if (!digit) return {};
  if (i < line.size() && line[i] != '\0' && std::strchr("eEdD", line[i]) != nullptr) {
    text += 'e';
    ++i;
    sign();
    std::size_t first = i;
    for (; i < line.size() && isDigit(line[i]); ++i) text += line[i];
    if (i == first) return {};
  }
  if (i < line.size() && (line[i] == '!' || line[i] == '#')) ++i;
  return i == line.size() ? text : std::string();
}

bool withinOneUnit(float got, float expected) {
  return got == expected || got == std::nextafter(expected, INFINITY) ||
         got == std::nextafter(expected, -INFINITY);
}

void checkAgainstLibrary(std::string_view line, const NumberConversion& got) {
  const std::string text = plainDecimal(line);
  if (text.empty()) return;
  const double read = std::strtod(text.c_str(), nullptr);
  if (std::fabs(read) >= 3.5e38) {
    FUZZ_REQUIRE(got.outcome == Outcome::Failed && got.code == FailureCode::Overflow);
  } else if (std::fabs(read) <= 3.4e38) {
    FUZZ_REQUIRE(got.outcome == Outcome::Value);
    FUZZ_REQUIRE(withinOneUnit(got.value, static_cast<float>(read)));
  }
}

void checkNumber(std::string_view line) {
  const NumberConversion got = convertOrAbort(line);
  FUZZ_REQUIRE(got.outcome == Outcome::Value || got.outcome == Outcome::Refused ||
               got.outcome == Outcome::Failed);
  if (got.outcome == Outcome::Failed)
    FUZZ_REQUIRE(got.code == FailureCode::Overflow || got.code == FailureCode::TypeMismatch);
  if (got.outcome == Outcome::Value) {
    FUZZ_REQUIRE(std::isfinite(got.value));
    FUZZ_REQUIRE(got.value != 0.0f || !std::signbit(got.value));
  }
  FUZZ_REQUIRE(sameConversion(got, convertOrAbort(upperCase(line))));
  if (line.size() < korvane::kMaxLineLength) {
    FUZZ_REQUIRE(sameConversion(got, convertOrAbort(" " + std::string(line))));
    FUZZ_REQUIRE(sameConversion(got, convertOrAbort(std::string(line) + " ")));
  }
  checkAgainstLibrary(line, got);
}

bool onlyBlanks(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// What a text conversion must give: the quoted text up to the closing quote (or the
// end), followed only by blanks; or the unquoted text without its trailing blanks,
// refused when it holds a comma.
void checkText(std::string_view line) {
  const std::optional<std::string> got = convertTextOrAbort(line);
  std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) start = line.size();
  const std::string_view rest = line.substr(start);
  if (!rest.empty() && rest[0] == '"') {
    const std::size_t close = rest.find('"', 1);
    const bool valid = close == std::string_view::npos || onlyBlanks(rest.substr(close + 1));
    FUZZ_REQUIRE(got.has_value() == valid);
    if (got) FUZZ_REQUIRE(*got == rest.substr(1, close == std::string_view::npos ? close : close - 1));
  } else {
    FUZZ_REQUIRE(got.has_value() == (rest.find(',') == std::string_view::npos));
    if (got) {
      FUZZ_REQUIRE(rest.substr(0, got->size()) == *got);
      FUZZ_REQUIRE(onlyBlanks(rest.substr(got->size())));
      FUZZ_REQUIRE(got->empty() || got->back() != ' ');
    }
  }
  if (line.size() < korvane::kMaxLineLength) FUZZ_REQUIRE(got == convertTextOrAbort(" " + std::string(line)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > korvane::kMaxLineLength) size = korvane::kMaxLineLength;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  checkNumber(line);
  checkText(line);
  return 0;
}
