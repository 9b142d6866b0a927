// The conversion constants between the dialogue's units (the model's: feet, pounds,
// miles per hour, horsepower) and SI, each defined once: the performance estimate
// computes in SI with them, the study commands show figures in SI with them.
// Plain constants; this header includes nothing.
#pragma once

namespace korvane::units {

// The international foot, pound, inch and mile; a horsepower of 550 FT-LB per second.
inline constexpr double kFoot = 0.3048;                  // m
inline constexpr double kInch = 0.0254;                  // m
inline constexpr double kMile = 1609.344;                // m
inline constexpr double kPound = 0.45359237;             // kg
inline constexpr double kPoundForce = 4.4482216152605;   // N
inline constexpr double kHorsepower = 745.69987158227;   // W
// A mile per hour in m/s (the estimate's SI) and in km/h (the study commands' SI).
inline constexpr double kMphInMetresPerSecond = kMile / 3600.0;
inline constexpr double kMphInKilometresPerHour = kMile / 1000.0;

}  // namespace korvane::units
