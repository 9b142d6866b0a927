// study: the design a command computes, from a design file, --set, --kind and --vary.
//
// Whatever neither the file nor the command line gives is the dialogue's default; a
// glider gets the dialogue's glider values for BHP, Dp and RPM. Values are read in
// the units in force (us, the dialogue's, or si) and converted to the model's units as
// they are read. Every fault is a UsageError: one line naming the file and line, or the
// argument, the name, and what is accepted.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/parameters.h"
#include "model/estimate.h"
#include "study/quantities.h"

namespace korvane {

struct UsageError {
  std::string message;
};

// One NAME = VALUE of a design file or of --set; `where` names its place for a message
// ("design.toml:3" or "--set W=700").
struct Assignment {
  std::string where;
  std::string name;
  std::string text;  // a text value (kind, units), or the number as written
  double number = 0;
  bool isNumber = false;
  std::string kind;  // a value that is neither a number nor a text: "a date", "a boolean"...
};

struct DesignFile {
  std::string path;
  std::optional<UnitSystem> units;     // the file's own `units`
  std::vector<Assignment> assignments;  // in the order of the file, `units` included
};

// Design files longer than this are refused unread (a design is a dozen lines).
constexpr std::size_t kMaxDesignFileBytes = 1 << 20;
// Design files nested deeper than this (dotted keys, tables, arrays) are refused before
// they are parsed: a design file is flat.
constexpr std::size_t kMaxNesting = 8;

DesignFile parseDesignText(std::string_view text, const std::string& path);
DesignFile readDesignFile(const std::string& path);

// "NAME=VALUE" of --set.
Assignment parseSetArgument(std::string_view argument);

// The design being built: the parameters in the model's units and the aircraft kind;
// the wing area when it is given, and the estimate's own inputs.
struct DesignDraft {
  InputParameters input = defaultParameters;
  bool glider = true;  // the dialogue's first answer is "g"
  std::optional<float> S;  // the wing area (FT2); CLmax is then derived from it, Vs1 and W
  EstimateOptions estimate;
  std::string whereS, whereCLmax;  // where each was given: both are refused
};

void applyAssignment(DesignDraft& draft, const Assignment& a, UnitSystem units);
// Every assignment of the file in its order (its own units, else `units`); the first
// fault by line is the one reported.
void applyDesignFile(DesignDraft& draft, const DesignFile& file, UnitSystem units);
// The parameters as a pass computes them: the kind flag, a glider's propulsion values,
// and with S given the CLmax that makes the calculator's wing area S. A CLmax that S,
// Vs1 and W cannot give (beyond the float range) is a UsageError.
InputParameters finishDesign(const DesignDraft& draft);

// The estimate's inputs that are given, as a design file's lines ("gear = \"fixed\"").
std::string estimateInputLines(const EstimateOptions& e);

// A number of the command line ("--vary", "--set"): the whole text, finite.
std::optional<double> parseNumber(std::string_view text);

// The names a design file and --set accept, for messages; and the twelve figures alone,
// the ones --vary takes.
std::string acceptedInputNames();
std::string variableInputNames();

// An argument as a message quotes it: cut to a readable length.
std::string cut(std::string_view text);
// "did you mean NAME? " for the name nearest `given` (case aside, or a letter or two
// off), or an empty text.
std::string didYouMean(std::string_view given, const std::vector<std::string_view>& names);

// "glider"/"powered" (or "g"/"p", in any case) and "us"/"si".
std::optional<bool> parseKind(std::string_view text);
std::optional<UnitSystem> parseUnits(std::string_view text);

}  // namespace korvane
