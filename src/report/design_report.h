// report: the design report screen.
//
// Owns the layout of the one-screen report of a pass: the INPUT PARAMETERS block with
// the parameters used and the OUTPUT PARAMETERS block with the derived quantities,
// label texts in colour 7 (headers 15) and values in colour 14 written into the gaps
// of the labels. Reads the two design records and changes nothing.
#pragma once

#include "console/console.h"
#include "base/parameters.h"

namespace korvane {

// Clears the screen and shows the report: rows 1-27 for a powered aircraft, rows 1-22
// for a glider (no engine, propeller, climb or thrust lines). Leaves the cursor at
// column 1 of the next row and the text colour 7.
void showDesignReport(Console& console, const InputParameters& input, const OutputParameters& output);

}  // namespace korvane
