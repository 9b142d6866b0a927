// driver: the program's flow from start to exit.
//
// Owns the run's design data (InputParameters, OutputParameters, kindAnswer), the
// main loop, the aircraft-kind question, parameter entry, the printing of the sink and
// climb table and the repeat question. May call: report, model, console.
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

// Runs the whole program on a started console: title, passes, closing picture. Every
// end (normal, failure, break) comes back here as the exit status, with the console
// restored.
int runProgram(Console& console);

// What a failure of the model at `site` was computing, and from which entered figures
// with their values (", computing the speed of minimum sink, Vmins, from W = -700, ...");
// empty for a site that computes no quantity of the design. runProgram leaves it in
// console.failureContext.
std::string failureContextOf(const FailureSite& site, const InputParameters& input);

void askAircraftKind(Console& console, DesignSession& session);
void enterParameters(Console& console, InputParameters& input);
void offerSinkClimbSweep(Console& console, const InputParameters& input, OutputParameters& output);

}  // namespace korvane
