// study: goal seek and sizing: the design whose parameters give a figure its target
// value (solve), and the design that makes one figure best while others stay within
// their limits (size).
//
// Every design the two commands look at is computed by evaluateDesign through one
// adapter (sizingDesign), so their figures are the design command's own. Values are
// compared in the model's units (a limit read in the units in force becomes the
// nearest float), and shown in the units in force.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "study/command_line.h"

namespace korvane {

// A parameter the search may change: an entered figure or the wing area S, over a
// range in the model's units.
struct FreeParameter {
  const Quantity* quantity = nullptr;  // S: the catalogue's derived wing area
  double lo = 0, hi = 0;
  std::string given;  // the argument as written, for messages
};

enum class Bound : unsigned char { AtMost, AtLeast };

// FIGURE<=VALUE or FIGURE>=VALUE, the limit in the model's units and as given.
struct Requirement {
  const Quantity* quantity = nullptr;
  Bound bound = Bound::AtMost;
  double limit = 0;   // model units
  double shown = 0;   // the limit in the units in force, as given
  std::string given;
};

// What a sizing searches: the design from the file and the command line, the free
// parameters, the objective and the requirements, and what the figures need computed.
struct SizingProblem {
  Setup setup;
  std::vector<FreeParameter> free;
  const Quantity* objective = nullptr;
  bool maximise = true;
  std::vector<Requirement> requirements;
  EvaluationNeeds needs;  // what the objective and the requirements need computed
};

// The design at `x` (one value a free parameter, in the model's units): the file's
// design with the free parameters set, computed by evaluateDesign. A wing area that
// gives no CLmax is a failed design here, as the model's failures are.
DesignResult sizingDesign(const SizingProblem& p, const std::vector<double>& x);
// The draft the design at `x` is finished from (what --out writes).
DesignDraft sizingDraft(const SizingProblem& p, const std::vector<double>& x);

// A figure's value at a design, in the model's units; nothing when it has none there.
std::optional<double> figureValue(const Quantity& q, const DesignResult& r);
// How far a requirement holds: positive when it holds, negative when it fails, in the
// model's units; nothing when the figure has no value.
std::optional<double> margin(const Requirement& req, const DesignResult& r);

// The parameters and figures of the command line, each checked (status 2).
FreeParameter parseFree(const std::string& arg, const Setup& s, const std::string& option);
Requirement parseRequirement(const std::string& arg, const Setup& s);
const Quantity* parseFigure(const std::string& name, const std::string& where, bool glider);
SizingProblem parseSizing(const Options& o);
// The same on a design given otherwise (the study page's form).
SizingProblem parseSizing(const Options& o, const Setup& setup);

// One search's answer.
struct SizingResult {
  bool feasible = false;      // a design that meets every requirement was found
  bool converged = true;      // every local search ended by its tolerance
  std::vector<double> x;      // the best design's free parameters (the least infeasible without one)
  double objective = 0;       // its objective, model units
  std::size_t evaluations = 0;
  std::size_t failed = 0;     // designs the model could not compute
  std::string firstFailure;   // why the first of them failed
};

// The search: a space-filling sample of the free parameters' box, then COBYLA from the
// best distinct points of it and a final refinement from the best design met. The
// answer is the best design evaluated that meets every requirement, so it is never an
// infeasible one. `start`, when given, is a known good point that every local search
// begins at instead (the sensitivities' searches about an optimum).
SizingResult searchSizing(const SizingProblem& p, const std::vector<double>* start = nullptr);
// Whether this build has the search (the WebAssembly build has no NLopt).
extern const bool kSizingSearchBuilt;

// What relaxing a requirement or a bound by 1 % gives the objective: nothing when the
// relaxed search finds no feasible design.
struct Sensitivity {
  std::optional<double> objective;  // model units
};

// The optimum and what the reports show of it.
struct SizingReport {
  SizingResult result;
  DesignResult design;          // the optimum, evaluated again
  DesignDraft draft;            // the optimum's draft (for --out)
  std::vector<std::optional<double>> margins;
  std::vector<bool> active;     // a requirement within kActiveShare of its limit
  std::vector<Sensitivity> requirementSensitivity;  // for the active ones
  std::vector<int> atBound;     // -1 at the lower bound, 1 at the upper, 0 inside
  std::vector<Sensitivity> boundSensitivity;
};

// A requirement is active when its margin is within this share of its limit (or of
// 1 for a limit of 0); a free parameter is at a bound within this share of its range.
constexpr double kActiveShare = 1e-3;
constexpr double kRelaxShare = 0.01;
// The most parameters a sizing frees.
constexpr std::size_t kMaxFree = 6;

SizingReport sizeDesign(const SizingProblem& p);

// The outputs (size_output.cpp).
std::string sizingText(const SizingProblem& p, const SizingReport& r);
std::string sizingJson(const SizingProblem& p, const SizingReport& r);
std::string sizingCsv(const SizingProblem& p, const SizingReport& r);
// A design file that `design` reads back to the same design.
std::string designFileText(const DesignDraft& draft, UnitSystem units);
// A value in the model's units as shown in the units in force.
double shownDouble(double model, Dimension d, UnitSystem u);

// The two commands, and the plot of a sizing (two free parameters).
int runSolve(const Options& o, CommandIo& io, const StudyEnvironment& env);
int runSize(const Options& o, CommandIo& io, const StudyEnvironment& env);
std::optional<Chart> sizingChart(const Options& o, CommandIo& io, int& status);
std::optional<Chart> sizingChart(const Options& o, const Setup& setup, CommandIo& io, int& status);

}  // namespace korvane
