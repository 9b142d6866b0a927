// The log2 and 2^x - 1 the model had before its fixed-point ones: sums and products
// of Extended values carrying about 72 bits, within 0.51 units in the last place. Kept
// only for log2_exp2_compare, which counts the results the two give differently.
#include <cfloat>
#include <cstdint>

#include "model/extended_math.h"

namespace korvane::previous {

namespace {

// A constant of the extended format: significand x 2^(exponent - 63).
struct ConstantParts {
  bool negative;
  int exponent;
  std::uint64_t significand;
};

#include "previous_extended_tables.inc"

// The series' far terms are computed in double, which gives the same bits everywhere
// only when double expressions are evaluated in double (and, as the build sets, with
// no fused multiply-add).
static_assert(FLT_EVAL_METHOD == 0, "double expressions must be evaluated in double");

Extended constantOf(const ConstantParts& c) {
  return extendedFromParts(c.negative, c.exponent, c.significand);
}

// A value as the sum of two halves of at most 32 significant bits each, so that the
// product of a half with a 32-bit constant is exact (Dekker's product).
struct Split {
  Extended head, tail;
};

// hi + lo, non-overlapping: a value carried with about 128 bits.
struct Pair {
  Extended hi, lo;
};

Pair pairOf(const ConstantParts (&c)[2]) { return {constantOf(c[0]), constantOf(c[1])}; }

struct Tables {
  Extended one, half, sixtyFour, thirtyTwo, oneThirtySecond, wholeShift, splitter;
  Extended logCentre[65];
  Pair logOfCentre[65];
  Pair twoTo[33];                  // hi has 32 bits
  Extended inverseLn2;             // to 64 bits
  Pair inverseLn2Split, ln2Split;  // hi has 32 bits
  Extended logThird, expSixth;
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
  for (int j = 0; j < 33; ++j) t.twoTo[j] = pairOf(kTwoToThirtySeconds[j]);
  t.inverseLn2 = constantOf(kInverseLn2);
  t.inverseLn2Split = pairOf(kInverseLn2Split);
  t.ln2Split = pairOf(kLn2Split);
  t.logThird = constantOf(kLogThird);
  t.expSixth = constantOf(kExpSixth);
  return t;
}

const Tables kTables = makeTables();

// Dekker's split with 2^32 + 1, which needs no access to the bits.
Split split(Extended a) {
  const Extended scaled = a * kTables.splitter;
  const Extended head = scaled - (scaled - a);
  return {head, a - head};
}

// a x b exactly, as hi + lo, for a b of at most 32 significant bits.
Pair twoProduct(Extended a, Extended b32) {
  const Split as = split(a);
  const Extended p = a * b32;
  return {p, (as.head * b32 - p) + as.tail * b32};
}

// a + b exactly, as hi + lo, for |a| >= |b| or a = 0 (Dekker's sum).
Pair fastTwoSum(Extended a, Extended b) {
  const Extended s = a + b;
  return {s, b - (s - a)};
}

double polynomial(const double* c, int count, double x) {
  double sum = c[count - 1];
  for (int k = count - 2; k >= 0; --k) sum = sum * x + c[k];
  return sum;
}

}  // namespace

Whole previousNearestWhole(Extended x) {
  const Extended shifted = x + kTables.wholeShift;
  const auto n = static_cast<std::int64_t>(significandBits(shifted) - 0xC000000000000000ULL);
  return {shifted - kTables.wholeShift, static_cast<int>(n)};
}



// log2(x) = k + log2(m) for x = m x 2^k, 1 <= m < 2; with c the table's value near
// 1/m (64 / (64 + i), i the nearest whole number to 64 (m - 1), held to 32 bits),
// log2(m) = -log2(c) + log2(1 + r), r = m c - 1, |r| <= 1/128 + 2^-32.
// m c is exact as hi + lo; r = (hi - 1) + lo, where hi - 1 is exact. The table's
// -log2(c) is exact for i = 0 (0) and i = 64 (1), so x near 1 from either side loses
// nothing to cancellation. log2(1 + r) = (r - r^2/2 + r^3/3) / ln 2 + r^4 P(r): the
// first term carried as a pair, the next two (below r/128 and r/49152) to the
// extended precision, the series (below r/2^22) in double, which is enough for it.
// The sums with k and -log2(c) are exact as pairs: |k - log2(c)| is at least the
// other term's magnitude, or zero.
Extended log2Of(Extended x) {
  const Extended zero{};
  const Tables& t = kTables;
  if (!(x > zero)) {
    if (isNanOf(x)) return x + x;
    return x == zero ? -t.one / zero : zero / zero;
  }
  if (!(x - x == zero)) return x + x;  // +inf
  int k = 0;
  const Extended m = unitSignificand(x, k);
  const int i = previousNearestWhole((m - t.one) * t.sixtyFour).n;
  const Pair p = twoProduct(m, t.logCentre[i]);
  const Extended pMinus1 = p.hi - t.one;
  const Extended r = pMinus1 + p.lo;
  const Extended rLo = p.lo - (r - pMinus1);
  // r / ln 2 as a pair.
  Pair lead = twoProduct(r, t.inverseLn2Split.hi);
  lead.lo = lead.lo + (r * t.inverseLn2Split.lo + rLo * t.inverseLn2);
  // (- r^2/2 + r^3/3) / ln 2 and the series.
  const Extended square = r * r;
  const Extended halfSquare = square * t.half + r * rLo;
  const double rd = toDouble(r);
  const double series = (rd * rd) * (rd * rd) * polynomial(kLogSeries, 7, rd);
  const Extended small = (lead.lo - t.inverseLn2 * halfSquare) + ((square * r) * t.logThird + wideDouble(series));
  const Pair head = fastTwoSum(extendedOf(k), t.logOfCentre[i].hi);
  const Pair sum = fastTwoSum(head.hi, lead.hi);
  return sum.hi + (((head.lo + sum.lo) + t.logOfCentre[i].lo) + small);
}

// 2^x - 1 = (2^(j/32) - 1) + 2^(j/32) (2^u - 1) for x = j/32 + u, j the nearest whole
// number to 32x, |u| <= 1/64 (exact). 2^u - 1 = e^t - 1 with t = u ln 2 as a pair,
// = t + t^2/2 + t^3/6 + t^4 Q(t), Q in double; 2^(j/32) is a pair from the table
// (a 32-bit hi and the rest), 2^(j/32) - 1 is exact.
// 2^x - 1 = (2^(j/32) - 1) + 2^(j/32) (2^u - 1) for x = j/32 + u, j the nearest whole
// number to 32x, |u| <= 1/64 (exact). 2^u - 1 = e^t - 1 with t = u ln 2 as a pair,
// = t + t^2/2 + t^3/6 + t^4 Q(t), Q (below t/2^20) in double; 2^(j/32) is a pair from
// the table (a 32-bit hi and the rest), 2^(j/32) - 1 is exact.
Extended exp2Minus1(Extended x) {
  if (x == Extended{}) return x;  // keeps the sign of a zero
  const Tables& t = kTables;
  const Whole j = previousNearestWhole(x * t.thirtyTwo);
  const Extended u = x - j.value * t.oneThirtySecond;
  // t = u ln 2 as a pair; ln 2's 32-bit hi leaves lo at 2^-33 of t, so the pair is
  // gathered again before t's powers are taken.
  const Pair product = twoProduct(u, t.ln2Split.hi);
  const Pair lead = fastTwoSum(product.hi, product.lo + u * t.ln2Split.lo);
  const Extended v = lead.hi;
  const Extended square = v * v;
  const double vd = toDouble(v);
  const double series = (vd * vd) * (vd * vd) * polynomial(kExpSeries, 6, vd);
  const Extended small =
      (lead.lo + (square * t.half + v * lead.lo)) + ((square * v) * t.expSixth + wideDouble(series));
  if (j.n == 0) return v + small;
  const Pair& power = t.twoTo[j.n + 16];
  const Pair scaled = twoProduct(v, power.hi);
  // |2^(j/32) - 1| >= 0.0214 > |2^(j/32) v|.
  const Pair sum = fastTwoSum(power.hi - t.one, scaled.hi);
  return sum.hi + ((((sum.lo + scaled.lo) + power.hi * small) + power.lo) + power.lo * (v + small));
}

}  // namespace korvane::previous
