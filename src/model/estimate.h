// model: the performance estimate, a second calculation beside the calculator's.
//
// From the same entered figures (the wing area from Vs1, CLmax and W as the calculator
// derives it, the span, the engine and propeller, the altitude) and three facts the
// calculator does not ask for (construction, landing gear, propeller kind), textbook
// methods give the glide polar (engine off and propeller stopped for a powered
// aircraft) and, for a powered aircraft, the climb, the top speed and the service
// ceiling, all in the standard atmosphere at ALT. It reads neither E nor Vmax.
// The methods, each cited beside its formula in estimate.cpp, atmosphere.cpp and
// propeller.cpp:
//   drag      a build-up (Raymer, Aircraft Design: A Conceptual Approach, ch. 12): the
//             wing's profile drag from flat-plate skin friction at its Reynolds number
//             with laminar flow to a transition point set by the construction, and a
//             form factor; the rest of the aircraft by an equivalent skin-friction
//             coefficient on a statistical wetted area; fixed gear and an engine
//             installation as drag areas
//   lift-dependent profile drag, growing with the square of the lift coefficient in
//             proportion to the profile drag (Kroo), beyond the laminar bucket of a
//             sailplane's wing (Thomas, Fundamentals of Sailplane Design)
//   span efficiency from the planform's aspect ratio (Hoerner's taper fit) and the
//             fuselage's width
//   propeller and atmosphere: propeller.h, atmosphere.h
// Double precision and SI units inside; the figures come out in the dialogue's units.
// Calls: <cmath> only.
#pragma once

#include <cstdint>
#include <optional>

#include "base/estimate_figures.h"
#include "base/parameters.h"
#include "model/atmosphere.h"
#include "model/propeller.h"

namespace korvane {

enum class Construction : std::uint8_t { Composite, Metal, WoodFabric, SteelTubeFabric };
enum class Gear : std::uint8_t { Fixed, Retractable };

// The estimate's own inputs; a missing one takes its default (defaultsFor).
struct EstimateOptions {
  std::optional<Construction> construction;
  std::optional<Gear> gear;
  std::optional<PropellerKind> prop;
};

// A glider: composite, fixed gear; a powered aircraft: metal, fixed gear, fixed pitch.
Construction defaultConstruction(bool glider);
constexpr Gear kDefaultGear = Gear::Fixed;
constexpr PropellerKind kDefaultPropeller = PropellerKind::FixedPitch;

// The figures and why one has no value: base/estimate_figures.h.

// The aircraft as the estimate sees it, prepared once for many airspeeds.
struct EstimateModel {
  bool glider = true;
  NoValue airframeFault = NoValue::None;  // None, Airframe or Atmosphere
  NoValue engineFault = NoValue::None;    // for a powered aircraft: None or Engine
  Atmosphere air;
  double altitude = 0;  // ALT, m
  double area = 0, span = 0, aspectRatio = 0, chord = 0, weight = 0;  // m2, m, -, m, N
  double stallEquivalent = 0;    // Vs1 as an equivalent airspeed, m/s
  double sectionFactor = 0;      // wing wetted area over S x the wing's form factor
  double transition = 0;         // laminar run of the wing, a fraction of the chord
  double log10Transition = 0;
  double reynoldsFloor = 0;      // the friction's least Reynolds number: a laminar run of 1e4
  double restDrag = 0;           // zero-lift drag coefficient of all but the wing
  double stoppedPropDrag = 0;    // drag coefficient of the stopped propeller
  double bucketTop = 0;          // lift coefficient where the lift-dependent profile drag begins
  double spanEfficiency = 0;
  double inducedFactor = 0;      // the induced drag over CL^2, 1 / (pi e AR)
  Propeller propeller;
};

EstimateModel prepareEstimate(const InputParameters& in, const EstimateOptions& options);

// The figures at ALT.
EstimateFigures computeEstimate(const EstimateModel& m);

// The estimate's curves at one airspeed (MPH, true): the sink rate engine off (FT per
// minute), its glide ratio, and a powered aircraft's climb rate at full throttle (FT per
// minute) and propeller efficiency. Nothing below the stall speed at ALT or when the
// aircraft (or for the climb, its engine) has no estimate.
struct EstimatePoint {
  std::optional<double> sink, glideRatio, climb, efficiency;
};
EstimatePoint estimateAt(const EstimateModel& m, double mph);

// The drag polar and the thrust for the designer's figures (model/performance.h), so
// that they follow the drag build-up above. The drag coefficient of the whole aircraft
// at lift coefficient cl and true airspeed tas (m/s) at altitude h (m) with the engine
// off (a powered aircraft's propeller stopped); nothing beyond the stall (the lift
// coefficient of Vs1 at the model's weight) or outside the standard atmosphere.
std::optional<double> dragCoefficientAt(const EstimateModel& m, double cl, double tas, double h);
// The same with the engine running, as a powered aircraft takes off, cruises and climbs
// (the propeller's own drag is in its thrust).
std::optional<double> poweredDragCoefficientAt(const EstimateModel& m, double cl, double tas, double h);
// The thrust available (N) at true airspeed tas (m/s) and altitude h (m), at a fraction
// of the full-throttle power there (1 = full throttle); nothing for a glider or an
// engine without an estimate. At a standstill, the thrust at 0.5 m/s.
std::optional<double> thrustAt(const EstimateModel& m, double tas, double h, double powerFraction);
// The lift coefficient of the stall: Vs1 at the model's weight.
double stallLiftCoefficient(const EstimateModel& m);

// Raymer's straight-wing fit of the Oswald efficiency, e = 1.78 (1 - 0.045 AR^0.68) -
// 0.64 (ch. 12), for comparison: drawn from aircraft of aspect ratio up to about 10,
// it falls to 0.5 at a sailplane's 21, so the estimate does not use it (estimate.cpp).
double raymerOswaldFit(double aspectRatio);

}  // namespace korvane
