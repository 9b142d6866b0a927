// design: the validation of a design's plausibility: figures outside the range of any
// aircraft of its kind, a stall speed above the top speed, a figure of the calculator
// computed beyond its method's range, and a wing area that looks like the other unit
// system's. Each check is a row of a table with its source; a design that fails one
// gets a warning, which a front end shows beside its output (or, asked to be strict,
// refuses the design with).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/evaluate.h"
#include "design/units.h"

namespace korvane {

struct PlausibilityCheck {
  std::string_view name;    // the JSON's "check": "wing_loading"
  std::string_view what;    // what it checks, for the README and the help
  std::string_view source;  // where its range comes from
};
std::span<const PlausibilityCheck> plausibilityChecks();

struct Warning {
  const PlausibilityCheck* check = nullptr;
  std::string message;  // one line, values in the units in force
};

// The warnings of an evaluated design (none for a design that failed). `areaGiven`:
// the wing area S was given, so CLmax followed from it.
std::vector<Warning> plausibilityWarnings(const DesignResult& r, bool areaGiven, UnitSystem u);

}  // namespace korvane
