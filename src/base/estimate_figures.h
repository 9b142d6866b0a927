// base: the record of the performance estimate's figures.
//
// The model's estimate (model/estimate.h) fills it; the catalogue of quantities
// (base/quantities.h) names its members, so that the study commands read them by
// symbol like every other quantity. Plain data; this header calls nothing.
#pragma once

#include <cstdint>

namespace korvane {

// Why a figure of the estimate has no value.
enum class NoValue : std::uint8_t {
  None,
  Airframe,       // the wing area, span, weight or stall speed is not above zero
  Engine,         // BHP, Dp or RPM is not above zero
  Atmosphere,     // ALT (or the ceiling) outside the standard atmosphere (-5 km to 32 km)
  NoLevelFlight,  // the power available never meets the power required at ALT
  NoCeiling,      // the best climb is below 100 ft/min already at sea level (or ALT)
  OutOfRange,     // the figures entered lead the estimate beyond the range of numbers
  BeyondSearch,   // the optimum lies beyond the fastest airspeed searched (3 or 4 times the stall speed)
};

struct EstimateFigure {
  double value = 0;
  NoValue reason = NoValue::Airframe;
  double flap = 0;        // a flapped wing's setting the figure is flown at, degrees
  bool flapped = false;   // whether `flap` means one
  bool known() const { return reason == NoValue::None; }
};

// The figures, in the dialogue's units. Speeds are true airspeeds at ALT.
struct EstimateFigures {
  EstimateFigure LDmax;       // best glide ratio (a powered aircraft: engine off, the propeller off as the design says)
  EstimateFigure V_LDmax;     // MPH
  EstimateFigure sink_min;    // FT per second
  EstimateFigure V_sink_min;  // MPH
  EstimateFigure RC_max;      // FT per minute, full throttle
  EstimateFigure V_y;         // MPH
  EstimateFigure V_max;       // MPH, level flight at full throttle
  EstimateFigure ceiling;     // FT, where the best climb falls to 100 ft/min
};

}  // namespace korvane
