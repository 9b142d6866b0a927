// model: the International Standard Atmosphere, for the performance estimate.
//
// Temperature, pressure, density and viscosity at a geopotential altitude, in SI
// units and double precision: the estimate is a second, textbook calculation beside
// the calculator's, not part of its single-precision arithmetic. Calls: <cmath> only.
#pragma once

#include <optional>

namespace korvane {

struct Atmosphere {
  double temperature = 0;  // K
  double pressure = 0;     // Pa
  double density = 0;      // kg/m3
  double viscosity = 0;    // dynamic viscosity, Pa s
  double sigma = 0;        // density over the sea-level density
};

// The range the standard's layers are defined over here: from 5 km below sea level
// to the top of the second stratospheric layer.
constexpr double kAtmosphereLowest = -5000.0;  // m
constexpr double kAtmosphereHighest = 32000.0;  // m

// The standard atmosphere at `altitude` metres; nothing outside the range above.
std::optional<Atmosphere> standardAtmosphere(double altitude);

// The engine's power at full throttle over its sea-level power at density ratio sigma
// (Gagg and Ferrar); zero where the formula gives less.
double powerLapse(double sigma);

}  // namespace korvane
