#include "model/extended_math.h"

#include <cstdint>

#if defined(KORVANE_GLIBC_LOG2_EXP2)
#include <cmath>
#endif

namespace korvane {

namespace {

// A constant of the extended format: significand x 2^(exponent - 63).
struct ConstantParts {
  bool negative;
  int exponent;
  std::uint64_t significand;
};

#include "model/extended_tables.inc"

constexpr std::uint64_t kHead32 = 0xFFFFFFFF00000000ULL;

Extended constantOf(const ConstantParts& c) {
  return extendedFromParts(c.negative, c.exponent, c.significand);
}

// A value as the sum of two halves of at most 32 significant bits each, so that the
// product of two halves is exact (Dekker's product of two extended values).
struct Split {
  Extended head, tail;
};

// A constant's halves from its bits; a computed value's from Dekker's split with
// 2^32 + 1, which needs no access to the bits.
Split splitConstant(const ConstantParts& c) {
  const Extended whole = constantOf(c);
  const Extended head = extendedFromParts(c.negative, c.exponent, c.significand & kHead32);
  return {head, whole - head};
}

// hi + lo, non-overlapping: a value carried with about 128 bits.
struct Pair {
  Extended hi, lo;
};

Pair pairOf(const ConstantParts (&c)[2]) { return {constantOf(c[0]), constantOf(c[1])}; }

struct Tables {
  Extended one, half, sixtyFour, thirtyTwo, oneThirtySecond, wholeShift, splitter;
  Extended logCentre[65];
  Pair logOfCentre[65];
  Pair twoTo[33];
  Split twoToSplit[33];
  Pair inverseLn2, ln2;
  Split inverseLn2Split, ln2Split;
  Extended logSeries[8];
  Extended expSeries[7];
};

Tables makeTables() {
  Tables t{};
  t.one = extendedOf(1);
  t.half = wide(0.5f);
  t.sixtyFour = extendedOf(64);
  t.thirtyTwo = extendedOf(32);
  t.oneThirtySecond = wide(0x1p-5f);
  t.wholeShift = wide(0x1.8p63f);
  t.splitter = wideDouble(0x1p32 + 1);
  for (int i = 0; i < 65; ++i) {
    t.logCentre[i] = constantOf(kLogCentre[i]);
    t.logOfCentre[i] = pairOf(kLogOfCentre[i]);
  }
  for (int j = 0; j < 33; ++j) {
    t.twoTo[j] = pairOf(kTwoToThirtySeconds[j]);
    t.twoToSplit[j] = splitConstant(kTwoToThirtySeconds[j][0]);
  }
  t.inverseLn2 = pairOf(kInverseLn2);
  t.inverseLn2Split = splitConstant(kInverseLn2[0]);
  t.ln2 = pairOf(kLn2);
  t.ln2Split = splitConstant(kLn2[0]);
  for (int k = 0; k < 8; ++k) t.logSeries[k] = constantOf(kLogSeries[k]);
  for (int k = 0; k < 7; ++k) t.expSeries[k] = constantOf(kExpSeries[k]);
  return t;
}

const Tables& tables() {
  static const Tables t = makeTables();
  return t;
}

Split split(Extended a, const Tables& t) {
  const Extended scaled = a * t.splitter;
  const Extended head = scaled - (scaled - a);
  return {head, a - head};
}

// a x b exactly, as hi + lo, from the halves of both.
Pair twoProduct(Extended a, Split as, Extended b, Split bs) {
  const Extended p = a * b;
  const Extended err = (((as.head * bs.head - p) + as.head * bs.tail) + as.tail * bs.head) + as.tail * bs.tail;
  return {p, err};
}

// a + b exactly, as hi + lo (Knuth's sum: no order of magnitudes needed).
Pair twoSum(Extended a, Extended b) {
  const Extended s = a + b;
  const Extended bPart = s - a;
  return {s, (a - (s - bPart)) + (b - bPart)};
}

}  // namespace

Extended nearestWholeBelow2To62(Extended x) {
  const Extended shift = tables().wholeShift;
  return (x + shift) - shift;
}

#if defined(KORVANE_GLIBC_LOG2_EXP2) && !defined(KORVANE_PORTABLE_EXTENDED)

// The library routines the model used before its own (glibc's log2l and expm1l, the
// x87 instructions fyl2x, f2xm1 and fscale), for the benchmarks and the count of
// designs whose digits the model's own routines move; no build of the program uses it.
Extended log2Of(Extended x) { return std::log2(x); }
Extended exp2Minus1(Extended x) { return std::expm1(x * 0.693147180559945309417232121458176568L); }

#else

// log2(x) = k + log2(m) for x = m x 2^k, 1 <= m < 2; with c the table's value near
// 1/m (64 / (64 + i), i the nearest whole number to 64 (m - 1), held to 32 bits),
// log2(m) = -log2(c) + log2(1 + r), r = m c - 1, |r| <= 1/128 + 2^-32.
// m c is exact as hi + lo; r = (hi - 1) + lo, where hi - 1 is exact. The table's
// -log2(c) is exact for i = 0 (0) and i = 64 (1), so x near 1 from either side loses
// nothing to cancellation. log2(1 + r) = r/ln2 - r^2/(2 ln2) + r^3 P(r): the first
// term carried as a pair, the second to its own precision (it is below r/128), the
// series (below r/16384) to the extended precision.
Extended log2Of(Extended x) {
  const Extended zero{};
  const Tables& t = tables();
  if (!(x > zero)) {
    if (isNanOf(x)) return x + x;
    return x == zero ? -t.one / zero : zero / zero;
  }
  if (!(x - x == zero)) return x + x;  // +inf
  const int k = binaryExponent(x);
  const Extended m = scaleByTwo(x, -k);
  const auto i = static_cast<int>(wholeValue(nearestWholeBelow2To62((m - t.one) * t.sixtyFour)));
  const Extended c = t.logCentre[i];
  const Split ms = split(m, t);
  const Extended p = m * c;
  const Extended pErr = (ms.head * c - p) + ms.tail * c;  // c has 32 bits: both products exact
  const Extended pMinus1 = p - t.one;
  const Extended r = pMinus1 + pErr;
  const Extended rLo = pErr - (r - pMinus1);
  // r / ln 2 as a pair.
  Pair lead = twoProduct(r, split(r, t), t.inverseLn2.hi, t.inverseLn2Split);
  lead.lo = lead.lo + (r * t.inverseLn2.lo + rLo * t.inverseLn2.hi);
  // - (r^2 / 2) / ln 2 and the series.
  const Extended square = r * r;
  const Extended halfSquare = square * t.half + r * rLo;
  Extended series = t.logSeries[7];
  for (int n = 6; n >= 0; --n) series = series * r + t.logSeries[n];
  const Extended small = (lead.lo - t.inverseLn2.hi * halfSquare) + (square * r) * series;
  const Pair head = twoSum(extendedOf(k), t.logOfCentre[i].hi);
  const Pair sum = twoSum(head.hi, lead.hi);
  return sum.hi + (((head.lo + sum.lo) + t.logOfCentre[i].lo) + small);
}

// 2^x - 1 = (2^(j/32) - 1) + 2^(j/32) (2^u - 1) for x = j/32 + u, j the nearest whole
// number to 32x, |u| <= 1/64 (exact). 2^u - 1 = e^t - 1 with t = u ln 2 as a pair,
// = t + t^2/2 + t^3 Q(t); 2^(j/32) is a pair from the table, 2^(j/32) - 1 is exact.
Extended exp2Minus1(Extended x) {
  if (x == Extended{}) return x;  // keeps the sign of a zero
  const Tables& t = tables();
  const Extended jWhole = nearestWholeBelow2To62(x * t.thirtyTwo);
  const auto j = static_cast<int>(wholeValue(jWhole));
  const Extended u = x - jWhole * t.oneThirtySecond;
  Pair lead = twoProduct(u, split(u, t), t.ln2.hi, t.ln2Split);
  lead.lo = lead.lo + u * t.ln2.lo;
  const Extended v = lead.hi;
  Extended series = t.expSeries[6];
  for (int n = 5; n >= 0; --n) series = series * v + t.expSeries[n];
  const Extended square = v * v;
  const Extended small = (lead.lo + (square * t.half + v * lead.lo)) + (square * v) * series;
  if (j == 0) return v + small;
  const Pair& power = t.twoTo[j + 16];
  const Pair scaled = twoProduct(power.hi, t.twoToSplit[j + 16], v, split(v, t));
  const Pair sum = twoSum(power.hi - t.one, scaled.hi);
  return sum.hi + ((((sum.lo + scaled.lo) + power.hi * small) + power.lo) + power.lo * v);
}

#endif

}  // namespace korvane
