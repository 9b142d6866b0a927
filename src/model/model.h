// model: the performance model, with no input or output of its own.
//
// Owns the design calculations (computeDesign: InputParameters -> OutputParameters),
// the power operation used by their formulas, and the computation of the sink and
// climb sweep and its two figures of merit (the driver prints the table). Every
// formula is evaluated in long double and rounded once to float when stored
// (checked.h). Beside them, apart from that arithmetic, the performance estimate
// (estimate.h, with atmosphere.h and propeller.h): textbook methods in double precision. May call: base only (the parameter records, raiseFailure and the
// sites of base/failure_sites.h).
#pragma once

#include "model/design.h"
#include "base/parameters.h"
#include "model/power.h"
#include "model/sweep.h"
