// study: the performance estimate's validated uncertainty, figure by figure and class by
// class.
//
// The spread a user should expect of each estimate figure is the root mean square (and
// the worst) of estimate / published - 1 over the holdout part of the validation data
// (data/validation/aircraft.json), the aircraft no constant was chosen on, for the
// design's class of aircraft. The table here is what `make validate` computes from that
// data (validation.h's uncertaintyTable); a test holds the two equal. The rule for a
// figure the holdout has fewer than three of in a class: a glide figure takes the
// class's polar points' spread, another the figure's spread over every class, and
// without three of those either the figure has no validated uncertainty.
//
// A design outside the range of the aircraft its class was validated on (aspect ratio,
// wing loading, power loading, the figure's airspeed) gets no band: its figure says
// "outside the validated range" and why.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/parameters.h"
#include "model/estimate.h"

namespace korvane {

enum class AircraftClass : std::uint8_t { Sailplane, FlappedSailplane, MotorGlider, LightAeroplane };
constexpr int kAircraftClassCount = 4;

// "sailplane", "flapped sailplane", "motor-glider", "light aeroplane".
std::string_view aircraftClassName(AircraftClass c);
std::optional<AircraftClass> parseAircraftClass(std::string_view name);
// A glider with flaps is a flapped sailplane, without a sailplane; a powered aircraft with a
// sailplane's or a motor-glider's fuselage a motor-glider, else a light aeroplane.
AircraftClass aircraftClassOf(bool glider, const ResolvedOptions& o);

struct Uncertainty {
  double rms = 0, worst = 0;  // fractions; worst the largest residual in size
  int count = 0;              // the holdout's residuals it comes from
  std::string_view basis;     // "figure", "polar" (the class's polar points) or "all classes"
};

// One line of the table: a class, a figure (the estimate's member, or "polar" for the
// curve's points) and its uncertainty.
struct UncertaintyEntry {
  AircraftClass aircraftClass;
  std::string_view figure;
  Uncertainty uncertainty;
};

// The range a class was validated on, from every record of the data (both parts).
struct ValidatedRange {
  double aspectLow = 0, aspectHigh = 0;    // aspect ratio
  double loadingLow = 0, loadingHigh = 0;  // wing loading, LB/FT2
  double powerLow = 0, powerHigh = 0;      // power loading, LB/HP (powered classes)
  double speedLow = 0, speedHigh = 0;      // published airspeeds, MPH
};

std::optional<Uncertainty> uncertaintyOf(AircraftClass c, std::string_view figure);
const ValidatedRange& validatedRange(AircraftClass c);

// The tables themselves, for the test that holds them to the data.
const UncertaintyEntry* uncertaintyEntries(std::size_t& count);

// Why a design's figure lies outside its class's validated range ("aspect ratio 31.2
// above 28.4"), or an empty text when it lies inside. `speedMph` is the figure's airspeed
// (NaN for one without, the ceiling).
std::string outsideValidatedRange(AircraftClass c, const InputParameters& in, double speedMph);

struct DesignResult;
struct Quantity;

// A design's estimate figure (q, "estimate.LDmax"...) as the outputs state it: its
// uncertainty, or why it has none (outside the validated range, or not validated).
struct FigureUncertainty {
  std::optional<Uncertainty> uncertainty;
  std::string outside;  // "outside the validated range: aspect ratio 31.2 above 28.4"
};
FigureUncertainty figureUncertainty(const DesignResult& r, const Quantity& q);
// "+/- 4 %" or "(outside the validated range: ...)"; empty for a figure without a value.
std::string uncertaintyText(const FigureUncertainty& f);

}  // namespace korvane
