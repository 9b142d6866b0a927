// The design calculations and the sweep on arbitrary finite parameters.
//
// Input: twelve floats (Vs1 to ALT, 48 bytes, little-endian) and one byte whose bit 0
// makes the aircraft a glider. Entry delivers any finite float, so any of them can
// reach the model. Optionally two more 10-byte long doubles (any bits) follow.
//
// Rules: computeDesign either raises "Illegal function call", "Overflow" or "Division
// by zero" from a design step, or stores only finite values. The sweep either raises
// one of the same failures from a sweep step, or hands out rows of finite values and
// ends (End, with finite figures of merit, or Unfinished at its bound) within its
// bound of rows. power gives, bit for bit, what its plainest form gives
// (tests/support/reference_power.h) and what it gives in the portable type
// (tests/support/soft_power.h), or the same failure at the same site: on the
// parameters taken in pairs, on products of them, on the parameters with the model's
// own exponents, and on the two long doubles. The model's log2 and 2^x - 1 give the
// same bits in both types on the same arguments.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/failure.h"
#include "base/failure_sites.h"
#include "model/design.h"
#include "model/power.h"
#include "model/sweep.h"
#include "fuzz_check.h"
#include "support/extended_proof.h"
#include "support/reference_power.h"
#include "support/soft_power.h"

namespace {

using korvane::Failure;
using korvane::FailureCode;
using korvane::InputParameters;
using korvane::OutputParameters;

constexpr std::uint16_t kDesignArea = 0x0021;
constexpr std::uint16_t kSweepArea = 0x0022;

bool isModelFailure(const Failure& f, std::uint16_t area) {
  const bool arithmetic = f.code == FailureCode::IllegalFunctionCall || f.code == FailureCode::Overflow ||
                          f.code == FailureCode::DivisionByZero;
  return arithmetic && f.site.area == area;
}

bool allFinite(const OutputParameters& out) {
  const float fields[] = {out.Vstep, out.WS,  out.Vso,   out.S,    out.AR,     out.C,
                          out.Be,    out.eAR, out.CE,    out.WBE,  out.Ad,     out.CDO,
                          out.Vmins, out.THPm, out.RSmin, out.LDmax, out.Dmin, out.CLmins,
                          out.RCstar, out.MP, out.Vprop, out.Ts};
  for (float f : fields)
    if (!std::isfinite(f)) return false;
  return true;
}

bool rowFinite(const korvane::SweepRow& r) {
  return std::isfinite(r.V) && std::isfinite(r.RC) && std::isfinite(r.Eta) && std::isfinite(r.Sink) &&
         std::isfinite(r.Re);
}

void runSweep(const InputParameters& in, OutputParameters& out) {
  try {
    korvane::SweepState state = korvane::startSweep(in);
    korvane::SweepRow row{};
    for (int calls = 0;; ++calls) {
      FUZZ_REQUIRE(calls <= 2 * korvane::kMaxSweepRows + 2);
      const korvane::SweepEvent event = korvane::nextSweepRow(state, in, out, row);
      if (event == korvane::SweepEvent::Row) {
        FUZZ_REQUIRE(rowFinite(row));
      } else if (event == korvane::SweepEvent::End) {
        FUZZ_REQUIRE(std::isfinite(out.FP) && std::isfinite(out.WV2));
        return;
      } else {
        FUZZ_REQUIRE(event == korvane::SweepEvent::Unfinished);
        return;
      }
    }
  } catch (const Failure& f) {
    FUZZ_REQUIRE(isModelFailure(f, kSweepArea));
  } catch (...) {
    korvane::fuzz::broken("the sweep raises only failures", __FILE__, __LINE__);
  }
}

void checkPower(long double x, long double y) {
  using korvane::test::powerOutcome;
  using korvane::test::softOf;
  const korvane::FailureSite at = korvane::site::sweep(13);
  const auto native = [](long double a, long double b, korvane::FailureSite s) { return korvane::power(a, b, s); };
  const auto soft = [](korvane::SoftExtended a, korvane::SoftExtended b, korvane::FailureSite s) {
    return korvane::power(a, b, s);
  };
  const korvane::test::PowerOutcome want = powerOutcome(korvane::test::referencePower, x, y, at);
  const korvane::test::PowerOutcome got = powerOutcome(native, x, y, at);
  FUZZ_REQUIRE(got.failed == want.failed && got.code == want.code && got.site == want.site);
  FUZZ_REQUIRE(std::memcmp(got.bits, want.bits, sizeof got.bits) == 0);
  if (!korvane::test::isCanonical(softOf(x)) || !korvane::test::isCanonical(softOf(y))) return;
  FUZZ_REQUIRE(powerOutcome(soft, softOf(x), softOf(y), at) == got);
  const long double positive = std::fabs(x);
  FUZZ_REQUIRE(korvane::test::sameBits(korvane::log2Of(softOf(positive)), softOf(korvane::log2Of(positive))));
  if (std::fabs(y) <= 0.5L) {
    FUZZ_REQUIRE(korvane::test::sameBits(korvane::exp2Minus1(softOf(y)), softOf(korvane::exp2Minus1(y))));
  }
}

void checkPowers(const float (&v)[12], const std::uint8_t* extra, std::size_t extraSize) {
  const long double exponents[] = {1.0f / 3.0f, 2.0f / 3.0f, 3, 4, 4.264999866485595703125L};
  for (int i = 0; i < 12; ++i) {
    const long double x = v[i];
    const long double next = v[(i + 1) % 12];
    checkPower(x, next);
    checkPower(x * next, v[(i + 2) % 12]);
    checkPower(x / (next == 0 ? 1 : next), exponents[i % 5]);
    for (long double y : exponents) checkPower(x, y);
  }
  if (extraSize >= 20) {
    long double x = 0;
    long double y = 0;
    std::memcpy(&x, extra, 10);
    std::memcpy(&y, extra + 10, 10);
    checkPower(x, y);
    checkPower(x, v[0]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  float values[12] = {};
  if (size < sizeof values + 1) return 0;
  std::memcpy(values, data, sizeof values);
  for (float v : values)
    if (!std::isfinite(v)) return 0;
  InputParameters in{values[0], values[1], values[2], values[3], values[4], values[5], values[6],
                     values[7], values[8], values[9], values[10], values[11],
                     (data[sizeof values] & 1) != 0 ? 1.0f : 0.0f};
  checkPowers(values, data + sizeof values + 1, size - sizeof values - 1);
  OutputParameters out;
  try {
    korvane::computeDesign(in, out);
  } catch (const Failure& f) {
    FUZZ_REQUIRE(isModelFailure(f, kDesignArea));
    return 0;
  } catch (...) {
    korvane::fuzz::broken("computeDesign raises only failures", __FILE__, __LINE__);
  }
  FUZZ_REQUIRE(allFinite(out));
  runSweep(in, out);
  return 0;
}
