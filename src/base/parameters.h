// base: the two design records.
//
// InputParameters is filled by parameter entry (driver) and OutputParameters by the
// design calculations and the sweep; the main loop owns one of each for the whole run.
// They live in base because the driver fills them, the model computes them, and the
// report and the study commands read them; every dependency points down to base.
// Plain data and one setter of it; this header calls nothing.
#pragma once

namespace korvane {

struct InputParameters {
  float Vs1 = 0;     // stall speed, no flaps (MPH)
  float CLmax = 0;   // maximum lift coefficient
  float CLmaxf = 0;  // maximum lift coefficient with flaps
  float W = 0;       // gross weight (LBS)
  float Wu = 0;      // useful load (LBS)
  float B = 0;       // wing span (FT)
  float E = 0;       // aircraft efficiency factor
  float Vmax = 0;    // maximum level speed (MPH); for a glider the speed of maximum L/D
  float BHP = 0;     // engine brake horsepower
  float Dp = 0;      // propeller diameter (inches)
  float RPM = 0;     // propeller speed
  float ALT = 0;     // altitude for the calculations (FT)
  float glider = 0;  // exactly 1.0 for a glider, exactly 0.0 for a powered aircraft
};

// The aircraft kind, as every layer tests it: a glider is exactly 1.0 and a powered
// aircraft exactly 0.0; any other flag is neither (the powered-only figures are then
// neither asked nor given the glider's).
constexpr bool isGlider(const InputParameters& in) { return in.glider == 1.0f; }
constexpr bool isPowered(const InputParameters& in) { return in.glider == 0.0f; }

// The defaults, each the single-precision value nearest to the decimal written.
constexpr InputParameters defaultParameters{40.0f, 1.4f,  1.9f,  700.0f, 190.0f,  41.5f, 1.2f,
                                            52.0f, 33.0f, 30.0f, 5000.0f, 1000.0f, 0.0f};

// What a glider stores for the engine and propeller figures it is not asked for; the
// dialogue and the study commands both give a glider these.
constexpr void setGliderPropulsion(InputParameters& in) {
  in.BHP = 1.0f;
  in.RPM = 1.0f;
  in.Dp = 0.01f;
}

struct OutputParameters {
  float Vstep = 0;   // airspeed step of the sweep (MPH)
  float WS = 0;      // W/S, wing loading (LB/FT2)
  float Vso = 0;     // stall speed with flaps (MPH)
  float S = 0;       // wing area (FT2)
  float AR = 0;      // aspect ratio
  float C = 0;       // chord (FT)
  float Be = 0;      // effective span (FT)
  float eAR = 0;     // effective aspect ratio
  float CE = 0;      // effective chord (FT)
  float WBE = 0;     // W/BE, effective span loading (LB per FT)
  float Ad = 0;      // drag area (FT2)
  float CDO = 0;     // zero-lift drag coefficient
  float Vmins = 0;   // speed of minimum sink (MPH)
  float THPm = 0;    // minimum power for level flight (HP)
  float RSmin = 0;   // minimum sink rate (FT per second)
  float LDmax = 0;   // maximum lift-to-drag ratio
  float Dmin = 0;    // minimum drag (LB)
  float CLmins = 0;  // lift coefficient at minimum sink
  float RCstar = 0;  // maximum ideal climb rate (FT per minute)
  float MP = 0;      // propeller tip Mach number
  float Vprop = 0;   // reference propeller airspeed for an efficiency of .74 (MPH)
  float Ts = 0;      // ideal static thrust (LB)
  float FP = 0;      // performance rating parameter (written by the sweep)
  float WV2 = 0;     // kinetic energy parameter (LB-MPH2, written by the sweep)
};

}  // namespace korvane
