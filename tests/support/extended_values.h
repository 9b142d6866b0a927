// Extended values for the model's tests, written as long double literals: on this
// machine a long double is the x87 extended format, which the portable type holds
// bit for bit, so ext() turns a literal into an Extended of either build, and x87()
// turns one back for printing and for comparing with a long double computation.
#pragma once

#include "model/extended.h"
#include "support/extended_proof.h"

namespace korvane::test {

#if defined(KORVANE_PORTABLE_EXTENDED)
inline Extended ext(long double x) { return softOf(x); }
inline long double x87(Extended x) { return x87Of(x); }
#else
inline Extended ext(long double x) { return x; }
inline long double x87(Extended x) { return x; }
#endif

}  // namespace korvane::test
