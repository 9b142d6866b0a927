// study: a design's and a study's values as text, JSON or CSV.
//
// Every number is written as the shortest decimal that reads back to the same float
// (the model's float, or its float in SI), so a value written and read again is the
// value the dialogue stores.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/evaluate.h"
#include "design/units.h"

namespace korvane {

enum class OutputFormat : std::uint8_t { Text, Json, Csv };

// The shortest decimal text of a float that reads back to it; and that text as the
// double JSON writes.
std::string floatText(float value);
double floatAsJsonNumber(float value);

// A failure as a person reads it: the message and the quantity being computed.
std::string describeFailure(const Failure& failure);

// The whole output of `korvane design`.
std::string formatDesign(const DesignResult& r, UnitSystem units, OutputFormat format);

// A study, written a row at a time as its designs are computed: the heading, each row
// (a failed design is a row that names its failure; `index` counts from 0), the end.
std::string studyHeader(const std::vector<const Quantity*>& columns, bool glider, UnitSystem units,
                        OutputFormat format);
void appendStudyRow(std::string& text, const std::vector<const Quantity*>& columns, const DesignResult& row,
                    std::size_t index, UnitSystem units, OutputFormat format);
std::string studyFooter(std::size_t rows, OutputFormat format);

}  // namespace korvane
