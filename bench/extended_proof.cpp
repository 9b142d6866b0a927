// The long run of the proof that the portable extended type gives the x87 unit's bits:
// every operation (add, subtract, multiply, divide, square root, the comparisons, the
// roundings to float and double, the widenings, the scaling) on N random operand
// pairs of the hard forms of tests/support/extended_proof.h. Run by hand, in the
// background (10^8 pairs take about two minutes):
//   build-bench/bench/extended_proof 100000000 [seed]
// Prints the pairs and the operations that differ (none, on this machine).
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "support/extended_proof.h"

int main(int argc, char** argv) {
  const long long count = argc > 1 ? std::atoll(argv[1]) : 100000000LL;
  const unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261224ULL;
  korvane::test::ExtendedOperands operands(seed);
  int report = 20;
  long long differ = 0;
  const auto start = std::chrono::steady_clock::now();
  for (long long i = 0; i < count; ++i) {
    const korvane::SoftExtended a = operands.any();
    differ += korvane::test::comparePair(a, operands.partner(a), report);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%lld operand pairs (seed %llu), 15 operations each: %lld differ (%.0f s)\n", count, seed, differ,
              seconds);
  return differ == 0 ? 0 : 1;
}
