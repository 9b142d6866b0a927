// Number formatting of arbitrary finite float bit patterns.
//
// Input: four bytes of a float, one byte choosing the positions before the point (1 to
// 24), one choosing the decimal places (so that the field stays within 24
// characters), then a pattern of up to 64 bytes.
//
// Rules: formatField gives exactly the field's width unless the text starts with "%";
// a fitting text is blanks, an optional "-", digits and the point in its place; a
// minus sign shows exactly for a negative value; every form reads back as the value
// to within the rounding its last digit allows. formatFree starts with the sign
// position, ends with exactly one blank, shows at most seven digits and reads back to
// within seven significant digits. formatPattern either writes or fails with
// "Illegal function call", and fails whenever the pattern has no field. Every text,
// and every failure's site, is exactly that of the first, printf-based formatting
// (tests/support/reference_number_format.h).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "console/number_format.h"
#include "fuzz_check.h"
#include "support/reference_number_format.h"

namespace {

using korvane::fuzz::broken;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number a text shows, read by the C library (blanks, "%" and a lone sign read as
// nothing, which is 0).
double shown(std::string_view text) {
  std::string s(text);
  if (!s.empty() && s[0] == '%') s.erase(0, 1);
  return std::strtod(s.c_str(), nullptr);
}

// A value is held to 16 digits before any rounding for display.
double heldError(float value) { return std::fabs(static_cast<double>(value)) * 1e-15; }

void checkFits(const std::string& text, float value, int before, int places) {
  const std::size_t width = static_cast<std::size_t>(before + (places > 0 ? places + 1 : 0));
  FUZZ_REQUIRE(text.size() == width);
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) broken("a field is never all blanks", __FILE__, __LINE__);
  if (text[i] == '-') ++i;
  for (; i < text.size(); ++i) {
    if (places > 0 && i == static_cast<std::size_t>(before))
      FUZZ_REQUIRE(text[i] == '.');
    else
      FUZZ_REQUIRE(isDigit(text[i]));
  }
  const double unit = std::pow(10.0, -places);
  FUZZ_REQUIRE(std::fabs(shown(text) - value) <= 0.5 * unit * (1 + 1e-9) + heldError(value));
}

void checkOverflowForm(const std::string& text, float value, int before, int places) {
  const std::size_t width = static_cast<std::size_t>(before + (places > 0 ? places + 1 : 0));
  FUZZ_REQUIRE(text.size() >= width + 2 && text.size() <= width + 6);
  const std::size_t e = text.find('E');
  double unit = std::pow(10.0, -places);
  if (e != std::string::npos) {
    FUZZ_REQUIRE(e + 4 == text.size() && (text[e + 1] == '+' || text[e + 1] == '-'));
    FUZZ_REQUIRE(isDigit(text[e + 2]) && isDigit(text[e + 3]));
    // Rounded twice, to the decimal places and then to the digits shown.
    unit = 2 * std::pow(10.0, std::atoi(text.c_str() + e + 1) - places);
  }
  FUZZ_REQUIRE(std::fabs(shown(text) - value) <= 0.5 * unit * (1 + 1e-9) + heldError(value));
}

void checkField(float value, int before, int places) {
  std::string text;
  try {
    text = korvane::formatField(value, before, places);
  } catch (...) {
    broken("formatField never throws", __FILE__, __LINE__);
  }
  FUZZ_REQUIRE(text == korvane::test::reference::formatField(value, before, places));
  const std::string number = text.substr(0, text.find('E'));  // the exponent has its own sign
  FUZZ_REQUIRE((number.find('-') != std::string::npos) == (value < 0.0f));
  if (!text.empty() && text[0] == '%')
    checkOverflowForm(text, value, before, places);
  else
    checkFits(text, value, before, places);
}

void checkFree(float value) {
  std::string text;
  try {
    text = korvane::formatFree(value);
  } catch (...) {
    broken("formatFree never throws", __FILE__, __LINE__);
  }
  FUZZ_REQUIRE(text == korvane::test::reference::formatFree(value));
  FUZZ_REQUIRE(text.size() >= 3);
  FUZZ_REQUIRE(text[0] == (value < 0.0f ? '-' : ' '));
  FUZZ_REQUIRE(text.back() == ' ');
  FUZZ_REQUIRE(text.find(' ', 1) == text.size() - 1);
  if (value == 0.0f) {
    FUZZ_REQUIRE(text == " 0 ");
    return;
  }
  FUZZ_REQUIRE(text[1] != '0');  // no "0" before the point
  int digits = 0;
  for (std::size_t i = 1; i < text.size() && text[i] != 'E'; ++i) digits += isDigit(text[i]) ? 1 : 0;
  FUZZ_REQUIRE(digits >= 1 && digits <= 7);
  const double v = value;
  FUZZ_REQUIRE(std::fabs(shown(text) - v) <= std::fabs(v) * 5.000001e-7);
}

void checkPattern(std::string_view pattern, float value, int count) {
  const float values[3] = {value, -value, value / 3};
  const std::span<const float> used(values, static_cast<std::size_t>(count));
  std::string want;
  try {
    want = korvane::test::reference::formatPattern(pattern, used);
  } catch (const korvane::Failure& f) {
    want = "failure " + std::to_string(f.site.step);
  }
  try {
    FUZZ_REQUIRE(korvane::formatPattern(pattern, used) == want);
  } catch (const korvane::Failure& f) {
    FUZZ_REQUIRE(f.code == korvane::FailureCode::IllegalFunctionCall);
    FUZZ_REQUIRE(want == "failure " + std::to_string(f.site.step));
    return;
  } catch (...) {
    broken("formatPattern throws only a Failure", __FILE__, __LINE__);
  }
  FUZZ_REQUIRE(pattern.find('#') != std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t head[6] = {};
  std::memcpy(head, data, size < sizeof head ? size : sizeof head);
  float value = 0;
  std::memcpy(&value, head, sizeof value);
  if (!std::isfinite(value)) return 0;
  const int before = 1 + head[4] % 24;
  const int places = head[5] % std::max(1, 24 - before);  // the point and the places fit in 24
  checkField(value, before, places);
  checkFree(value);
  if (size > sizeof head) {
    const std::size_t length = std::min<std::size_t>(size - sizeof head, 64);
    checkPattern(std::string_view(reinterpret_cast<const char*>(data) + sizeof head, length), value,
                 1 + head[5] % 3);
  }
  return 0;
}
