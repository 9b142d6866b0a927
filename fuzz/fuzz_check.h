// fuzz: what every fuzz target shares.
//
// A target states the rules its code must keep and aborts on the first one broken,
// so that libFuzzer records the input as a crash. May call: the C library only.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace korvane::fuzz {

[[noreturn]] inline void broken(const char* rule, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: rule broken: %s\n", file, line, rule);
  std::abort();
}

}  // namespace korvane::fuzz

// Aborts with the rule's text when `cond` is false.
#define FUZZ_REQUIRE(cond) \
  ((cond) ? static_cast<void>(0) : ::korvane::fuzz::broken(#cond, __FILE__, __LINE__))
