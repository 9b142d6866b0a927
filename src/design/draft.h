// design: the design being built, from parameters given by symbol, and its finishing.
//
// Whatever is not given is the dialogue's default; a glider gets the dialogue's glider
// values for BHP, Dp and RPM. Values are given in the units in force (us, the
// dialogue's, or si) and converted to the model's units as they are applied. Every
// fault is a UsageError: one line naming where the value was given (a file's line, an
// argument), the name, and what is accepted. A front end reads its own format (a
// design file, the command line, a dictionary) into Assignments.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/parameters.h"
#include "design/units.h"
#include "model/estimate.h"
#include "model/performance.h"

namespace korvane {

struct UsageError {
  std::string message;
};

// One NAME = VALUE as a front end read it (a design file's line, --set); `where` names
// its place for a message ("design.toml:3" or "--set W=700").
struct Assignment {
  std::string where;
  std::string name;
  std::string text;  // a text value (kind, units), or the number as written
  double number = 0;
  bool isNumber = false;
  std::string kind;  // a value that is neither a number nor a text: "a date", "a boolean"...
};

// A NAME = VALUE given by a program: a number, or a text (kind, construction...).
Assignment givenNumber(std::string where, std::string name, double value);
Assignment givenText(std::string where, std::string name, std::string text);

// Refuses what `where` gave for `name`: the one-line UsageError "WHERE: NAME: WHAT".
[[noreturn]] void failAt(const std::string& where, std::string_view name, std::string_view what);

// The design being built: the parameters in the model's units and the aircraft kind;
// the wing area when it is given, and the estimate's own inputs.
struct DesignDraft {
  InputParameters input = defaultParameters;
  bool glider = true;  // the dialogue's first answer is "g"
  std::optional<float> S;  // the wing area (FT2); CLmax is then derived from it, Vs1 and W
  EstimateOptions estimate;
  std::string whereS, whereCLmax;  // where each was given: both are refused
  UnitSystem units = UnitSystem::Us;  // the messages' units
  // The designer's inputs (ballast, fuel, runway, ...), in the model's units, and where
  // those that finishDesign checks against the kind or each other were given.
  PerformanceOptions performance;
  std::string whereBallast, whereBallastMax, whereFuel;
};

void applyAssignment(DesignDraft& draft, const Assignment& a, UnitSystem units);
// The parameters as a pass computes them: the kind flag, a glider's propulsion values,
// and with S given the CLmax that makes the calculator's wing area S. A CLmax that S,
// Vs1 and W cannot give (beyond the float range) is a UsageError, and so are ballast
// beyond ballast_max, ballast on a powered design and fuel on a glider (no engine
// consumes it).
InputParameters finishDesign(const DesignDraft& draft);
// The same for the figures `in` (the draft's with a study's varied values).
InputParameters finishDesign(const DesignDraft& draft, InputParameters in);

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

// A glider takes its own values of this entered figure (BHP, Dp, RPM) and has no
// propeller to choose (prop): given for a glider, it is not used.
bool unusedByGlider(std::string_view name);

// A key that takes a text value, with the values it accepts (in any case, a hyphen, an
// underscore and a space alike), and which
// kind of design uses it.
struct TextKey {
  std::string_view name;
  std::string_view description;
  std::vector<std::string_view> values;
  Shown shown;
};
std::span<const TextKey> textKeys();

// The optional numeric inputs beside the twelve figures (ballast, fuel, ...): the name,
// what it is and what it measures.
struct NumberKey {
  std::string_view name;
  std::string_view description;
  Dimension dimension;
};
std::vector<NumberKey> numberKeys();

// The names that take a text, not a number (kind, the estimate's construction, gear,
// prop, fuselage, bracing, section, flaps, prop_off, and the designer's thermal, runway).
bool takesText(std::string_view name);

// "glider"/"powered" (or "g"/"p", in any case) and "us"/"si".
std::optional<bool> parseKind(std::string_view text);
std::optional<UnitSystem> parseUnits(std::string_view text);

}  // namespace korvane
