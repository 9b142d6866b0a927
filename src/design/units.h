// design: the units of the quantities the front ends read or write, and the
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
// A value given in `u` as the model's float (the dialogue's unit): the nearest one, or
// nothing when that is past the float range.
std::optional<float> fromUnits(double value, Dimension d, UnitSystem u);
// A model value as it is shown in `u`: the number of fewest decimal digits that
// fromUnits reads back to the same float, so a value given is shown as it was given.
// Not bound to the float range.
double shownValue(float model, Dimension d, UnitSystem u);
// A value as a person reads it: kReadableDigits significant digits, a whole number
// from 10 000 to 10 million kept whole, trailing zeros dropped ("205.8", "0.02954",
// "19428", "100"), the scientific form beyond ("3.403e+38"). For text meant to be
// read; JSON and CSV keep the shortest exact form.
constexpr int kReadableDigits = 4;
std::string readableText(double value);

// The same as a float, for the charts; nothing past the float range.
std::optional<float> toUnits(float model, Dimension d, UnitSystem u);

// The name of an estimate figure inside the JSON's "estimate" object ("LDmax" of
// "estimate.LDmax"), and why one has no value, as a person reads it
// (estimate_quantities.cpp).
std::string_view estimateMember(const Quantity& q);
std::string_view noValueReason(NoValue why);

}  // namespace korvane
