// The two default designs, as a first pass with ENTER at every prompt gives them.
#pragma once

#include "base/parameters.h"

namespace korvane::test {

inline InputParameters poweredDefaults() {
  InputParameters in = defaultParameters;
  in.glider = 0.0f;
  return in;
}

// Parameter entry puts a glider's fixed propulsion values in place.
inline InputParameters gliderDefaults() {
  InputParameters in = defaultParameters;
  in.glider = 1.0f;
  in.BHP = 1.0f;
  in.Dp = 0.01f;
  in.RPM = 1.0f;
  return in;
}

}  // namespace korvane::test
