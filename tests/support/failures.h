// Catching the failures that the program raises, for tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "base/failure.h"

namespace korvane::test {

// The failure that `action` raises, or nothing.
template <class Action>
std::optional<Failure> failureOf(Action&& action) {
  try {
    action();
  } catch (const Failure& f) {
    return f;
  }
  return std::nullopt;
}

inline std::string describe(FailureCode code, FailureSite site) {
  char where[16];
  std::snprintf(where, sizeof where, "%04X:%04X", site.area, site.step);
  return std::string(failureMessage(code)) + " at " + where;
}

// Passes when `action` raises exactly this failure at exactly this site.
template <class Action>
::testing::AssertionResult failsWith(Action&& action, FailureCode code, FailureSite site) {
  const std::optional<Failure> f = failureOf(action);
  if (!f) return ::testing::AssertionFailure() << "raised nothing, expected " << describe(code, site);
  if (f->code == code && f->site == site) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "raised " << describe(f->code, f->site) << ", expected "
                                       << describe(code, site);
}

}  // namespace korvane::test
