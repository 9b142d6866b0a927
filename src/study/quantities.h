// study: the units of the quantities the study commands read or write, and the
// conversion between the dialogue's units (the model's) and SI, which happens only
// here, at the edges. What each quantity is comes from base's catalogue.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/quantities.h"

namespace korvane {

enum class UnitSystem : std::uint8_t { Us, Si };

std::string_view unitName(Dimension d, UnitSystem u);
// A heading or an axis label: `text`, then its unit in brackets when it has one.
std::string withUnit(std::string_view text, Dimension d, UnitSystem u);
// A model value (the dialogue's unit) in `u`, rounded to a float; a value given in
// `u` as the model's float. Either is nothing when the result leaves the float range.
std::optional<float> toUnits(float model, Dimension d, UnitSystem u);
std::optional<float> fromUnits(double value, Dimension d, UnitSystem u);

}  // namespace korvane
