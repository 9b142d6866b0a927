// base: the record of the performance estimate's figures.
//
// The model's estimate (model/estimate.h) fills it; the catalogue of quantities
// (base/quantities.h) names its members, so that the study commands read them by
// symbol like every other quantity. Plain data; this header calls nothing.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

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
  NoFuel,         // no fuel given, or none left beyond the reserve
  NoTakeOff,      // the thrust does not overcome the drag and the friction, or no climb after lift-off
  NoPower,        // the engine does not give the power asked for at the cruise altitude
  AboveCeiling,   // the altitude to climb to lies above the ceiling
  NoThermal,      // the thermal's climb does not exceed the sink in the turn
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

  // The designer's figures (model/performance.h). An aeroplane's, at ALT unless said:
  EstimateFigure takeoff_roll, takeoff_50ft;   // FT, on the runway's surface
  EstimateFigure V_liftoff, V_obstacle;        // MPH
  EstimateFigure landing_50ft, landing_roll;   // FT
  EstimateFigure V_approach;                   // MPH
  EstimateFigure V_cruise_55, V_cruise_65, V_cruise_75;  // MPH, at the cruise altitude
  EstimateFigure fuel_flow_75;                 // US gal per hour
  EstimateFigure V_cruise, fuel_flow;          // MPH and US gal per hour at the power asked for
  EstimateFigure range, endurance;             // statute miles and hours at 75 % power
  EstimateFigure range_best, V_range_best;     // Breguet's best range and its speed
  EstimateFigure endurance_best, V_endurance_best;
  EstimateFigure time_to_climb;                // minutes, from ALT to the altitude asked for
  // A sailplane's, at the mass flown (W and the ballast carried):
  EstimateFigure V_stall;                      // MPH, Vs1 at the mass flown
  EstimateFigure V_xc_1, V_xc_2, V_xc_3, V_xc_4, V_xc_5;  // MPH, best ballast, thermals of 1 to 5 m/s
};

// The designer's tables, in the dialogue's units; NAN where a value is missing.
struct CrossCountryRow {
  double strength = NAN;  // the thermal's core strength, ft/min (NAN: a climb rate given)
  double climb = NAN, V_fly = NAN, V_xc = NAN;  // ft/min, MPH, MPH at the mass flown
  double bank = NAN;      // degrees, the circling's best bank angle
  double ballast = NAN, climb_ballast = NAN, V_fly_ballast = NAN, V_xc_ballast = NAN;  // LB, best ballast
};
struct CirclingRow {
  double bank = 0, V = 0, sink = 0, radius = 0;  // degrees, MPH, ft/min, FT
};
struct ClimbRow {
  double altitude = 0, climb = 0, V = 0, time = 0;  // FT, ft/min, MPH (true), minutes from ALT
};
struct EstimateTables {
  std::vector<CrossCountryRow> crossCountry;
  std::vector<CirclingRow> circling;
  std::vector<ClimbRow> climb;
};

}  // namespace korvane
