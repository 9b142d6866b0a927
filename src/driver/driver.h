// driver: the program's flow from start to exit.
//
// Owns the run's design data (InputParameters, OutputParameters, kindAnswer), the
// main loop, the aircraft-kind question, parameter entry, the printing of the sink and
// climb table and the repeat question.
#pragma once

#include <string>

#include "console/console.h"
#include "base/failure.h"
#include "base/parameters.h"

namespace korvane {

// Everything the main loop keeps from one pass to the next.
struct DesignSession {
  InputParameters input = defaultParameters;
  OutputParameters output;
  std::string kindAnswer = "g";
};

// How a run ended: its exit status and, after a failure, the report's line and what was
// being done (", computing ..."; ", loading the picture ..."), for the one line on
// standard error once the terminal is back; both empty after any other end.
struct RunOutcome {
  int status = kExitNormal;
  std::string failureReport;
  std::string failureContext;
};

// Runs the whole program on a started console: title, passes, closing picture. Every
// end (normal, failure, break) comes back here, with the console restored.
RunOutcome runProgram(Console& console);

// What a failure of the model at `site` was computing, and from which entered figures
// with their values (", computing the speed of minimum sink, Vmins, from W = -700, ...");
// empty for a site that computes no quantity of the design. runProgram gives it as the
// outcome's failureContext when the failure brought none.
std::string failureContextOf(const FailureSite& site, const InputParameters& input);

void askAircraftKind(Console& console, DesignSession& session);
void enterParameters(Console& console, InputParameters& input);
void offerSinkClimbSweep(Console& console, const InputParameters& input, OutputParameters& output);

}  // namespace korvane
