// base: the numbering of every place in the program that can fail.
//
// The failure report shows a site as two groups of four hexadecimal digits: the area,
// then the step. Keep every site here, in this one table, so that a report tells a
// developer exactly where it failed and no two places share a number.
#pragma once

#include "base/failure.h"

namespace korvane::site {

// Area 0x0021: design calculations; the step is the calculation step, 1 to 26.
constexpr FailureSite design(std::uint16_t step) { return {0x0021, step}; }

// Area 0x0022: the sink and climb sweep; the step is the sweep step (9: air density,
// 12-18: a row, 21: interpolation, 22: Reynolds number, 25: stepping, 26-27: figures
// of merit).
constexpr FailureSite sweep(std::uint16_t step) { return {0x0022, step}; }

// Area 0x0023: the consistent-units climb table of the study commands (1: sink in
// FT per minute, 2: climb rate, 3: glide ratio, 4: the speed where the climb runs out).
constexpr FailureSite consistent(std::uint16_t step) { return {0x0023, step}; }

// Area 0x0042: number formatting (pattern faults).
constexpr FailureSite patternWithoutField{0x0042, 0x0001};
constexpr FailureSite patternFieldTooLong{0x0042, 0x0002};

// Area 0x0043: screen control.
constexpr FailureSite textColourOutOfRange{0x0043, 0x0002};
constexpr FailureSite cursorPositionOutOfRange{0x0043, 0x0003};
constexpr FailureSite screenModeUnknown{0x0043, 0x0004};

// Area 0x0046: screen-image files. The step says what went wrong.
constexpr FailureSite imageOpen{0x0046, 0x0001};
constexpr FailureSite imageHeader{0x0046, 0x0002};
constexpr FailureSite imageData{0x0046, 0x0003};

}  // namespace korvane::site
