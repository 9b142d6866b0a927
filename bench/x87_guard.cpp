// Linked into each benchmark of the x87 build: it refuses to report when the program
// runs under valgrind or an emulator. Valgrind computes long double in double's 53
// bits, so there the model computes other numbers (another table, with other rows) and
// its times and instruction counts describe another computation; an emulator's times
// are not the processor's. Instruction counts come from the portable build, whose
// arithmetic is the same under valgrind (model_loop_portable).
#include <cpuid.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define KORVANE_HAVE_VALGRIND_H 1
#endif

namespace {

// Valgrind's own client request where its header is installed; else its preloaded
// library, named in the environment or mapped into the process.
bool underValgrind() {
#if defined(KORVANE_HAVE_VALGRIND_H)
  if (RUNNING_ON_VALGRIND) return true;
#endif
  const char* preload = std::getenv("LD_PRELOAD");
  if (preload != nullptr && std::strstr(preload, "vgpreload") != nullptr) return true;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("vgpreload") != std::string::npos) return true;
  return false;
}

// The x87 unit's 64-bit significand: 1 + 2^-63 is not 1.
bool keepsExtendedPrecision() {
  volatile long double one = 1, tiny = 0x1p-63L;
  return (one + tiny) - one == tiny;
}

// QEMU's emulated processors name themselves in their brand string.
bool emulatedProcessor() {
  unsigned words[12] = {};
  for (unsigned i = 0; i < 3; ++i)
    if (__get_cpuid(0x80000002u + i, &words[4 * i], &words[4 * i + 1], &words[4 * i + 2], &words[4 * i + 3]) == 0)
      return false;
  char brand[sizeof words + 1] = {};
  std::memcpy(brand, words, sizeof words);
  return std::strstr(brand, "QEMU") != nullptr;
}

[[maybe_unused]] const bool kRefused = [] {
  const char* why = underValgrind()            ? "under valgrind"
                    : !keepsExtendedPrecision() ? "where long double has not the x87 unit's 64-bit significand"
                    : emulatedProcessor()       ? "on an emulated processor"
                                                : nullptr;
  if (why == nullptr) return false;
  std::fprintf(stderr,
               "This benchmark of the x87 build does not report %s: the model would compute other numbers, or at\n"
               "another speed. Count instructions with model_loop_portable.\n",
               why);
  std::exit(2);
}();

}  // namespace
