#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "model/atmosphere.h"
#include "model/design.h"
#include "model/estimate.h"
#include "model/propeller.h"

namespace korvane {
namespace {

TEST(StandardAtmosphere, TheStandardsTableAtTheBaseOfEachLayer) {
  struct Case {
    double altitude, temperature, pressure, density;
  };
  // ICAO Doc 7488 / U.S. Standard Atmosphere 1976.
  for (const Case& c : {Case{0, 288.15, 101325, 1.2250}, Case{5000, 255.65, 54020, 0.73612},
                        Case{11000, 216.65, 22632, 0.36392}, Case{20000, 216.65, 5474.9, 0.088035},
                        Case{32000, 228.65, 868.02, 0.013225}, Case{-2000, 301.15, 127774, 1.4782}}) {
    const std::optional<Atmosphere> a = standardAtmosphere(c.altitude);
    ASSERT_TRUE(a) << c.altitude;
    EXPECT_NEAR(a->temperature, c.temperature, 0.01) << c.altitude;
    EXPECT_NEAR(a->pressure / c.pressure, 1.0, 2e-4) << c.altitude;
    EXPECT_NEAR(a->density / c.density, 1.0, 2e-4) << c.altitude;
  }
  EXPECT_NEAR(standardAtmosphere(0)->viscosity, 1.7894e-5, 1e-9);
  EXPECT_FALSE(standardAtmosphere(32001));
  EXPECT_FALSE(standardAtmosphere(-5001));
  EXPECT_FALSE(standardAtmosphere(NAN));
}

TEST(StandardAtmosphere, GaggAndFerrarsPowerLapse) {
  EXPECT_DOUBLE_EQ(powerLapse(1.0), 1.0);
  EXPECT_NEAR(powerLapse(0.5), 0.434, 1e-12);
  EXPECT_EQ(powerLapse(0.1), 0.0);  // the formula's power is gone before the air is
}

InputParameters design(bool glider) {
  InputParameters in = defaultParameters;
  in.glider = glider ? 1.0f : 0.0f;
  if (glider) setGliderPropulsion(in);
  return in;
}

EstimateFigures estimateOf(const InputParameters& in, EstimateOptions options = {}) {
  return computeEstimate(prepareEstimate(in, options));
}

TEST(Estimate, TheFiguresAreTheExtremesOfItsCurves) {
  for (bool glider : {true, false}) {
    const InputParameters in = design(glider);
    const EstimateModel m = prepareEstimate(in, {});
    const EstimateFigures f = computeEstimate(m);
    ASSERT_TRUE(f.LDmax.known() && f.sink_min.known());
    EXPECT_NEAR(*estimateAt(m, f.V_LDmax.value).glideRatio, f.LDmax.value, 1e-6 * f.LDmax.value);
    EXPECT_NEAR(*estimateAt(m, f.V_sink_min.value).sink, 60.0 * f.sink_min.value, 1e-6 * f.sink_min.value);
    for (double v = f.V_sink_min.value; v < 4.0 * in.Vs1; v += 0.5) {
      EXPECT_LE(*estimateAt(m, v).glideRatio, f.LDmax.value * (1 + 1e-9)) << v;
      EXPECT_GE(*estimateAt(m, v).sink, 60.0 * f.sink_min.value * (1 - 1e-9)) << v;
    }
    // Below the stall speed the estimate has nothing.
    EXPECT_FALSE(estimateAt(m, in.Vs1 * 0.9).sink);
    if (glider) continue;
    ASSERT_TRUE(f.RC_max.known() && f.V_max.known());
    EXPECT_NEAR(*estimateAt(m, f.V_y.value).climb, f.RC_max.value, 1e-6 * f.RC_max.value);
    EXPECT_NEAR(*estimateAt(m, f.V_max.value).climb, 0.0, 0.5);
  }
}

TEST(Estimate, ReadsNeitherEnorVmax) {
  for (bool glider : {true, false}) {
    InputParameters in = design(glider);
    const EstimateFigures a = estimateOf(in);
    in.E = 0.7f;
    in.Vmax = 140.0f;
    const EstimateFigures b = estimateOf(in);
    EXPECT_EQ(a.LDmax.value, b.LDmax.value);
    EXPECT_EQ(a.RC_max.value, b.RC_max.value);
    EXPECT_EQ(a.V_max.value, b.V_max.value);
  }
}

TEST(Estimate, AltitudeMovesTheSpeedsTheSinkAndTheClimbButNotTheCeiling) {
  InputParameters in = design(false);
  in.ALT = 0;
  const EstimateFigures low = estimateOf(in);
  in.ALT = 10000;
  const EstimateFigures high = estimateOf(in);
  const double sigma = standardAtmosphere(10000 * 0.3048)->sigma;
  // The same equivalent airspeeds (the Reynolds number moves them a little), so the
  // true airspeeds and the sink grow as 1/sqrt(sigma); the glide ratio stays.
  EXPECT_NEAR(high.V_LDmax.value / low.V_LDmax.value, 1 / std::sqrt(sigma), 0.02);
  EXPECT_NEAR(high.sink_min.value / low.sink_min.value, 1 / std::sqrt(sigma), 0.02);
  EXPECT_NEAR(high.LDmax.value / low.LDmax.value, 1.0, 0.02);
  EXPECT_LT(high.RC_max.value, 0.8 * low.RC_max.value);
  EXPECT_LT(high.V_max.value, low.V_max.value);
  ASSERT_TRUE(low.ceiling.known() && high.ceiling.known());
  EXPECT_NEAR(high.ceiling.value, low.ceiling.value, 5.0);
  in.ALT = static_cast<float>(low.ceiling.value);
  EXPECT_NEAR(estimateOf(in).RC_max.value, 100.0, 1.0);
}

TEST(Estimate, ConstructionGearAndPropellerEachCount) {
  const InputParameters glider = design(true);
  const double composite = estimateOf(glider, {Construction::Composite, {}, {}}).LDmax.value;
  const double wood = estimateOf(glider, {Construction::WoodFabric, {}, {}}).LDmax.value;
  const double braced = estimateOf(glider, {Construction::SteelTubeFabric, {}, {}}).LDmax.value;
  EXPECT_GT(composite, wood);
  EXPECT_GT(wood, braced);
  EXPECT_GT(estimateOf(glider, {{}, Gear::Retractable, {}}).LDmax.value, estimateOf(glider, {}).LDmax.value);
  // The defaults: a glider is composite with fixed gear.
  EXPECT_EQ(estimateOf(glider, {Construction::Composite, Gear::Fixed, {}}).LDmax.value,
            estimateOf(glider, {}).LDmax.value);
  const InputParameters powered = design(false);
  const EstimateFigures fixed = estimateOf(powered, {{}, {}, PropellerKind::FixedPitch});
  const EstimateFigures constant = estimateOf(powered, {{}, {}, PropellerKind::ConstantSpeed});
  EXPECT_GT(constant.RC_max.value, fixed.RC_max.value);
  EXPECT_EQ(estimateOf(powered, {Construction::Metal, Gear::Fixed, PropellerKind::FixedPitch}).RC_max.value,
            fixed.RC_max.value);
}

TEST(Propeller, AFixedPitchPropellerHoldsTheEngineBelowItsRatedSpeedUntilItsDesignPoint) {
  const Atmosphere sea = *standardAtmosphere(0);
  Propeller p{PropellerKind::FixedPitch, 1.75, 2550.0 / 60.0, 110 * 745.7};
  pitchPropeller(p, 55.0, sea);
  EXPECT_NEAR(propellerAt(p, 0.0, sea).speedRatio, 0.9, 1e-9);
  EXPECT_EQ(propellerAt(p, 0.0, sea).thrustPower, 0.0);
  const PropellerPoint climb = propellerAt(p, 35.0, sea);
  const PropellerPoint design = propellerAt(p, 55.0, sea);
  EXPECT_GT(climb.speedRatio, 0.9);
  EXPECT_LT(climb.speedRatio, design.speedRatio);
  EXPECT_DOUBLE_EQ(design.speedRatio, 1.0);
  EXPECT_NEAR(design.shaftPower, p.ratedPower, 1e-5 * p.ratedPower);
  // A constant-speed propeller of the same size takes the full power and does better.
  Propeller c = p;
  c.kind = PropellerKind::ConstantSpeed;
  EXPECT_GT(propellerAt(c, 35.0, sea).thrustPower, climb.thrustPower);
  EXPECT_GT(design.efficiency, 0.7);
  EXPECT_LT(design.efficiency, 0.9);
}

// In thin air at full throttle the engine's torque falls faster than the density
// (Gagg and Ferrar's 1.132 sigma - 0.132 against sigma), so that the fixed-pitch
// propeller turns slower than at sea level, at a standstill and at its design point
// alike, and the engine gives less than its lapsed power.
TEST(Propeller, AFixedPitchPropellerTurnsSlowerInThinAir) {
  const Atmosphere sea = *standardAtmosphere(0), high = *standardAtmosphere(3048.0);
  Propeller p{PropellerKind::FixedPitch, 1.75, 2550.0 / 60.0, 110 * 745.7};
  pitchPropeller(p, 55.0, sea);
  const double torque = std::sqrt(powerLapse(high.sigma) / high.sigma);
  EXPECT_NEAR(propellerAt(p, 0.0, high).speedRatio, 0.9 * torque, 1e-9);
  const PropellerPoint design = propellerAt(p, 55.0, high);
  EXPECT_NEAR(design.speedRatio, torque, 1e-9);
  EXPECT_NEAR(design.shaftPower, p.ratedPower * powerLapse(high.sigma) * torque, 1e-6 * p.ratedPower);
  EXPECT_LT(torque, 0.98);
}

TEST(Estimate, AFigureWithoutAValueSaysWhy) {
  InputParameters weak = design(false);
  weak.BHP = 3.0f;
  const EstimateFigures f = estimateOf(weak);
  EXPECT_TRUE(f.LDmax.known());
  EXPECT_LT(f.RC_max.value, 0.0);
  EXPECT_EQ(f.V_max.reason, NoValue::NoLevelFlight);
  EXPECT_EQ(f.ceiling.reason, NoValue::NoCeiling);
  InputParameters noEngine = design(false);
  noEngine.RPM = 0.0f;
  EXPECT_EQ(estimateOf(noEngine).RC_max.reason, NoValue::Engine);
  EXPECT_TRUE(estimateOf(noEngine).LDmax.known());
  InputParameters high = design(true);
  high.ALT = 110000.0f;
  EXPECT_EQ(estimateOf(high).LDmax.reason, NoValue::Atmosphere);
  InputParameters weightless = design(true);
  weightless.W = -700.0f;
  EXPECT_EQ(estimateOf(weightless).sink_min.reason, NoValue::Airframe);
  EXPECT_FALSE(estimateAt(prepareEstimate(weightless, {}), 50.0).sink);
}

// A wing far too small for the weight flies its best glide, least sink and best climb
// beyond the airspeeds searched: the ends of the search are no optima, and a figure
// and its airspeed have a value together or not at all.
TEST(Estimate, AnOptimumBeyondTheAirspeedsSearchedHasNoValue) {
  for (bool glider : {true, false})
    for (float S : {1.0f, 1e-30f}) {
      SCOPED_TRACE(std::to_string(glider) + " S=" + std::to_string(S));
      InputParameters in = design(glider);
      in.CLmax = *clmaxForWingArea(S, in.Vs1, in.W);
      const EstimateFigures f = estimateOf(in);
      std::vector<std::pair<const EstimateFigure*, const EstimateFigure*>> pairs = {
          {&f.LDmax, &f.V_LDmax}, {&f.sink_min, &f.V_sink_min}};
      if (!glider) pairs.push_back({&f.RC_max, &f.V_y});
      for (const auto& [figure, speed] : pairs) {
        EXPECT_FALSE(figure->known()) << figure->value;
        EXPECT_EQ(figure->reason, speed->reason);
        EXPECT_TRUE(figure->reason == NoValue::BeyondSearch || figure->reason == NoValue::OutOfRange);
      }
      if (!glider) {
        EXPECT_FALSE(f.ceiling.known());
      }
    }
}

TEST(WingArea, TheDerivedCLmaxGivesTheCalculatorTheWingAreaAsked) {
  for (float S : {150.0f, 122.1875f, 9.5f, 1000.0f}) {
    InputParameters in = defaultParameters;
    const std::optional<float> clmax = clmaxForWingArea(S, in.Vs1, in.W);
    ASSERT_TRUE(clmax);
    in.CLmax = *clmax;
    OutputParameters out{};
    computeDesign(in, out);
    EXPECT_EQ(out.S, S);
  }
  EXPECT_FALSE(clmaxForWingArea(1e-38f, 40.0f, 1e38f));
  EXPECT_FALSE(clmaxForWingArea(150.0f, 0.0f, 700.0f));
}

}  // namespace
}  // namespace korvane
