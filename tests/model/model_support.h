// Shared helpers of the model tests: the two default designs and failure checks.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/failure.h"
#include "model/parameters.h"

namespace korvane::test {

// The defaults as a powered aircraft, as a first pass with ENTER at every prompt gives.
inline InputParameters poweredDefaults() {
  InputParameters in = defaultParameters;
  in.glider = 0.0f;
  return in;
}

// The defaults as a glider: parameter entry puts its fixed propulsion values in place.
inline InputParameters gliderDefaults() {
  InputParameters in = defaultParameters;
  in.glider = 1.0f;
  in.BHP = 1.0f;
  in.Dp = 0.01f;
  in.RPM = 1.0f;
  return in;
}

inline std::string describe(FailureCode code, FailureSite site) {
  char where[16];
  std::snprintf(where, sizeof where, "%04X:%04X", site.area, site.step);
  return std::string(failureMessage(code)) + " at " + where;
}

// Passes when `action` raises exactly this failure at exactly this site.
template <class Action>
testing::AssertionResult failsWith(Action&& action, FailureCode code, FailureSite site) {
  try {
    action();
  } catch (const Failure& f) {
    if (f.code == code && f.site == site) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "raised " << describe(f.code, f.site) << ", expected " << describe(code, site);
  }
  return testing::AssertionFailure() << "raised nothing, expected " << describe(code, site);
}

}  // namespace korvane::test
