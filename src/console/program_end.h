// console: the end of the program after a failure or a break.
//
// The failure report: a line end, the message, " in module KORVANE1 at address
// AAAA:SSSS", a line end; at a terminal the key wait; then the end of the run.
#pragma once

#include <string>

#include "console/console.h"
#include "base/failure.h"

namespace korvane {

// The report's one line: message, module and location.
std::string failureLine(const Failure& failure);

// Writes the report at the cursor in the mode in force, waits for a key when the user
// is at the terminal, restores the console, and gives the exit status.
int endByFailure(Console& console, const Failure& failure);

// Writes "*Break*" after the typed text, then ends as a failure does.
int endByBreak(Console& console);

}  // namespace korvane
