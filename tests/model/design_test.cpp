#include "model/design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "base/failure_sites.h"
#include "support/designs.h"
#include "support/failures.h"

namespace korvane {
namespace {

using test::failsWith;
using test::gliderDefaults;
using test::poweredDefaults;

std::string sixDigits(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.5e", v);
  return text;
}

struct DefaultRow {
  const char* name;
  float OutputParameters::*field;
  double glider, powered;             // the stored values to six significant digits
  float gliderExact, poweredExact;    // every bit of them
};

// The exact values were confirmed by an independent evaluation that rounds every
// operation to a 64-bit significand and every store to single precision.
const DefaultRow kDefaults[] = {
    {"Vstep", &OutputParameters::Vstep, 10.0, 10.0, 10.0f, 10.0f},
    {"W/S", &OutputParameters::WS, 5.72890, 5.72890, 0x1.6ea64cp+2f, 0x1.6ea64cp+2f},
    {"Vso", &OutputParameters::Vso, 34.3358, 34.3358, 0x1.12afbap+5f, 0x1.12afbap+5f},
    {"S", &OutputParameters::S, 122.188, 122.188, 0x1.e8c002p+6f, 0x1.e8c002p+6f},
    {"AR", &OutputParameters::AR, 14.0951, 14.0951, 0x1.c30b62p+3f, 0x1.c30b62p+3f},
    {"C", &OutputParameters::C, 2.94428, 2.94428, 0x1.78de14p+1f, 0x1.78de14p+1f},
    {"Be", &OutputParameters::Be, 45.4610, 45.4610, 0x1.6bb012p+5f, 0x1.6bb012p+5f},
    {"eAR", &OutputParameters::eAR, 16.9142, 16.9142, 0x1.0ea06ep+4f, 0x1.0ea06ep+4f},
    {"CE", &OutputParameters::CE, 2.68775, 2.68775, 0x1.580808p+1f, 0x1.580808p+1f},
    {"W/BE", &OutputParameters::WBE, 15.3978, 15.3978, 0x1.ecbaf8p+3f, 0x1.ecbaf8p+3f},
    {"Ad", &OutputParameters::Ad, 0.834234, 27.5297, 0x1.ab20bep-1f, 0x1.b879c4p+4f},
    {"CDO", &OutputParameters::CDO, 0.00682749, 0.225307, 0x1.bf724cp-8f, 0x1.cd6dep-3f},
    {"Vmins", &OutputParameters::Vmins, 46.3555, 19.3407, 0x1.72d822p+5f, 0x1.3573aep+4f},
    {"THPm", &OutputParameters::THPm, 2.26474, 5.42809, 0x1.21e30cp+1f, 0x1.5b65d6p+2f},
    {"RSmin", &OutputParameters::RSmin, 1.77944, 4.26493, 0x1.c7895cp+0f, 0x1.10f496p+2f},
    {"LDmax", &OutputParameters::LDmax, 44.1089, 7.67838, 0x1.60df14p+5f, 0x1.eb6a8cp+2f},
    {"Dmin", &OutputParameters::Dmin, 15.8698, 91.1651, 0x1.fbd57p+3f, 0x1.6ca90cp+6f},
    {"CLmins", &OutputParameters::CLmins, 1.04326, 5.99310, 0x1.0b135cp+0f, 0x1.7f8ee4p+2f},
    {"RCstar", &OutputParameters::RCstar, 47.1429, 1555.71, 0x1.792492p+5f, 0x1.84edb6p+10f},
    {"MP", &OutputParameters::MP, 3.96667e-8, 0.595000, 0x1.54bbeap-25f, 0x1.30a3d8p-1f},
    {"Vprop", &OutputParameters::Vprop, 4731.53, 72.9612, 0x1.27b87cp+12f, 0x1.23d848p+6f},
    {"Ts", &OutputParameters::Ts, 0.0921856, 197.282, 0x1.7997ap-4f, 0x1.8a9036p+7f},
};

TEST(Design, DefaultsOfBothKinds) {
  OutputParameters glider{}, powered{};
  computeDesign(gliderDefaults(), glider);
  computeDesign(poweredDefaults(), powered);
  for (const DefaultRow& row : kDefaults) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(sixDigits(glider.*row.field), sixDigits(row.glider));
    EXPECT_EQ(sixDigits(powered.*row.field), sixDigits(row.powered));
    EXPECT_EQ(glider.*row.field, row.gliderExact);
    EXPECT_EQ(powered.*row.field, row.poweredExact);
  }
}

TEST(Design, LeavesTheFiguresOfMeritAlone) {
  OutputParameters out{};
  out.FP = 0.5f;
  out.WV2 = 7.0f;
  computeDesign(poweredDefaults(), out);
  EXPECT_EQ(out.FP, 0.5f);
  EXPECT_EQ(out.WV2, 7.0f);
}

// Each step reads the stored, rounded values of the steps before it. Carried
// unrounded, W/S would make S the exact 122.1875 of the real-number formula, and W/BE
// would change the last bit of Vmins.
TEST(Design, LaterStepsReadTheRoundedValues) {
  const InputParameters in = poweredDefaults();
  OutputParameters out{};
  computeDesign(in, out);

  const long double unroundedWS = (static_cast<long double>(in.CLmax) * in.Vs1) * in.Vs1 / 391.0L;
  EXPECT_EQ(static_cast<float>(in.W / unroundedWS), 122.1875f);
  EXPECT_EQ(out.S, 122.18750762939453125f);

  const long double unroundedWBE = in.W / (std::sqrt(static_cast<long double>(in.E)) * in.B);
  const float sqrtAd = static_cast<float>(std::sqrt(static_cast<long double>(out.Ad)));
  const float root4Ad = static_cast<float>(std::sqrt(static_cast<long double>(sqrtAd)));
  const float withUnroundedWBE = static_cast<float>(std::sqrt(unroundedWBE) * 11.29f / root4Ad);
  EXPECT_NE(out.Vmins, withUnroundedWBE);
  EXPECT_EQ(out.Vmins, 0x1.3573aep+4f);
}

struct FailureRow {
  const char* change;
  void (*apply)(InputParameters&);
  FailureCode code;
  int step;
};

// Each case changes one default of a powered design.
const FailureRow kFailures[] = {
    {"E negative", [](InputParameters& in) { in.E = -1.2f; }, FailureCode::IllegalFunctionCall, 7},
    {"CLmax negative", [](InputParameters& in) { in.CLmax = -1.4f; }, FailureCode::IllegalFunctionCall, 3},
    {"W negative", [](InputParameters& in) { in.W = -700; }, FailureCode::IllegalFunctionCall, 15},
    {"B negative", [](InputParameters& in) { in.B = -41.5f; }, FailureCode::IllegalFunctionCall, 15},
    {"Vmax negative", [](InputParameters& in) { in.Vmax = -52; }, FailureCode::IllegalFunctionCall, 13},
    {"BHP negative", [](InputParameters& in) { in.BHP = -33; }, FailureCode::IllegalFunctionCall, 13},
    {"Dp negative", [](InputParameters& in) { in.Dp = -30; }, FailureCode::IllegalFunctionCall, 26},
    {"Vmax 1E18: Ad stored as 0", [](InputParameters& in) { in.Vmax = 1e18f; }, FailureCode::DivisionByZero, 15},
    {"Vs1 1E21: W/S beyond the float range", [](InputParameters& in) { in.Vs1 = 1e21f; }, FailureCode::Overflow, 2},
    {"Dp 1E-45: DpFT stored as 0", [](InputParameters& in) { in.Dp = 1e-45f; }, FailureCode::DivisionByZero, 25},
    {"BHP and Vmax negative: Vprop", [](InputParameters& in) { in.BHP = -33; in.Vmax = -52; }, FailureCode::IllegalFunctionCall, 25},
};

TEST(Design, Failures) {
  for (const FailureRow& row : kFailures) {
    SCOPED_TRACE(row.change);
    InputParameters in = poweredDefaults();
    row.apply(in);
    OutputParameters out{};
    EXPECT_TRUE(failsWith([&] { computeDesign(in, out); }, row.code,
                          site::design(static_cast<std::uint16_t>(row.step))));
  }
}

TEST(Design, ValuesThatDoNotFail) {
  InputParameters in = poweredDefaults();
  in.Vs1 = -40;  // only used squared
  OutputParameters out{};
  computeDesign(in, out);
  EXPECT_EQ(out.WS, 0x1.6ea64cp+2f);

  in = poweredDefaults();
  in.RPM = -5000;
  computeDesign(in, out);
  EXPECT_EQ(out.MP, -0x1.30a3d8p-1f);

  in = poweredDefaults();
  in.RPM = 1e-40f;  // the tip Mach number underflows to a denormal, silently
  computeDesign(in, out);
  EXPECT_GT(out.MP, 0.0f);
  EXPECT_LT(out.MP, std::numeric_limits<float>::min());
}

}  // namespace
}  // namespace korvane
