// Checks, once, for every positive finite float, that the decimal form of the number
// formatting is the exact conversion: scientificText (base/float_text.h) with 15 decimals
// gives the same text as printf's "%.15e" (glibc's printf converts exactly, from the
// binary value, rounding to nearest), and decimalForm gives that text's digits (with
// trailing zeros dropped) and exponent. Negative values take the same path on |v|, and
// zero has a form of its own.
//
// Usage: check_float_text [threads]   (prints the count checked and every mismatch; the
// exit status is 0 when there is none). It is built with the program but not run by the
// tests: it takes a few minutes on a dozen threads.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/float_text.h"
#include "console/number_format.h"
#include "support/decimal_form.h"

namespace {

constexpr std::uint32_t kFirst = 0x00000001u;  // the smallest denormal
constexpr std::uint32_t kLast = 0x7f7fffffu;   // FLT_MAX
constexpr std::uint32_t kChunk = 1u << 20;

std::atomic<std::uint64_t> checked{0};
std::atomic<std::uint64_t> mismatches{0};
std::mutex printing;

void report(std::uint32_t bits, const char* what, const std::string& want, const std::string& got) {
  const std::lock_guard<std::mutex> lock(printing);
  if (mismatches.fetch_add(1) < 20)
    std::printf("0x%08x (%.9g): %s: want %s, got %s\n", bits, static_cast<double>(std::bit_cast<float>(bits)),
                what, want.c_str(), got.c_str());
}

void checkOne(std::uint32_t bits) {
  const double value = std::bit_cast<float>(bits);
  char exact[40];
  const int length = std::snprintf(exact, sizeof exact, "%.15e", value);
  const std::string fast = korvane::scientificText(value, 15);
  if (std::string_view(exact, static_cast<std::size_t>(length)) != fast) report(bits, "scientificText", exact, fast);
  std::string digits;
  for (const char* p = exact; *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  digits.erase(std::max<std::size_t>(digits.find_last_not_of('0') + 1, 1));
  const int exponent = std::atoi(std::strchr(exact, 'e') + 1) + 1;
  const korvane::DecimalForm form = korvane::decimalForm(std::bit_cast<float>(bits));
  if (form.negative || form.magnitude.digits != digits || form.magnitude.exponent != exponent)
    report(bits, "decimalForm", digits + " e" + std::to_string(exponent),
           form.magnitude.digits + " e" + std::to_string(form.magnitude.exponent));
}

std::atomic<std::uint64_t> nextChunk{kFirst};

void work() {
  for (;;) {
    const std::uint64_t first = nextChunk.fetch_add(kChunk);
    if (first > kLast) return;
    const std::uint64_t last = std::min<std::uint64_t>(first + kChunk - 1, kLast);
    for (std::uint64_t bits = first; bits <= last; ++bits) checkOne(static_cast<std::uint32_t>(bits));
    checked += last - first + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : std::thread::hardware_concurrency();
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < std::max(threads, 1u); ++i) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();
  std::printf("%llu positive floats checked (0x%08x to 0x%08x), %llu mismatches\n",
              static_cast<unsigned long long>(checked.load()), kFirst, kLast,
              static_cast<unsigned long long>(mismatches.load()));
  return mismatches.load() == 0 ? 0 : 1;
}
