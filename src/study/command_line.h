// study: what the three commands share: their parsed options, the design they build
// from the file and the command line, --vary, the columns, and the writing of a result.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "study/design_input.h"
#include "study/evaluate.h"
#include "study/output.h"
#include "study/quantities.h"
#include "study/study.h"

namespace korvane {

struct Options {
  std::string command;
  std::string file;
  std::vector<std::string> sets;
  std::vector<std::string> varies;
  std::string kind, units, format, out, columns, size;  // size: empty for the default
  bool table = false;
  bool terminal = false;
};

// A command line or design file not understood: the one-line message of status 2.
[[noreturn]] void usage(std::string_view what);
[[noreturn]] void usage(std::initializer_list<std::string_view> pieces);

// A message of the option library or of a file on one line.
std::string oneLine(std::string text);
// A message as it can be shown: control bytes escaped (\n, \t, \xNN).
std::string printable(std::string_view text);

// NAME,NAME,... with the blanks around each name taken off.
std::vector<std::string> splitList(const std::string& text);

// Every column a study can have, for the messages.
std::string acceptedColumns();
std::vector<std::string_view> columnSymbols();

// The design the file, --set and --kind give, and the units in force.
struct Setup {
  DesignDraft draft;
  UnitSystem units = UnitSystem::Us;
};

Setup setUp(const Options& o);

// A parameter over a range: the values as given and in the model's units.
struct Vary {
  const Quantity* quantity = nullptr;
  std::vector<float> shown;  // the values in the units in force
  std::vector<float> model;  // the same in the model's units
};

// Every --vary of the command line, checked against each other and the study's limit.
std::vector<Vary> parseVaries(const Options& o, const Setup& s, const StudyEnvironment& env);

// Every combination, the first --vary outermost: `each(design, i, j)` with the indices
// of the values of the first and the second --vary; with `estimate` each has its
// performance estimate.
template <class Each>
void forEachDesign(const Setup& s, const std::vector<Vary>& varies, bool table, bool estimate, Each&& each) {
  const std::size_t outer = varies[0].model.size();
  const std::size_t inner = varies.size() > 1 ? varies[1].model.size() : 1;
  DesignDraft draft = s.draft;
  for (std::size_t i = 0; i < outer; ++i) {
    draft.input.*varies[0].quantity->input = varies[0].model[i];
    for (std::size_t j = 0; j < inner; ++j) {
      if (varies.size() > 1) draft.input.*varies[1].quantity->input = varies[1].model[j];
      each(evaluateDesign(finishDesign(draft), table, estimate ? &s.draft.estimate : nullptr), i, j);
    }
  }
}

// Writes a command's result to the file --out names, or to the output. Returns the
// status: 0, or 1 when the file cannot be written.
int writeResult(const Options& o, std::string_view text, CommandIo& io);
// An output that cannot be written (`reason`, the errno `error`): its message, and the
// status.
int cannotWrite(const Options& o, const std::string& reason, int error, CommandIo& io);

// A design that fails: its message, and the status.
int designFails(const Options& o, const Failure& f, CommandIo& io);

// The three commands.
int runDesign(const Options& o, CommandIo& io);
int runStudy(const Options& o, CommandIo& io, const StudyEnvironment& env);
int runPlot(const Options& o, CommandIo& io, const StudyEnvironment& env);

// What --size accepts, for the help and the messages.
std::string sizeAccepted();

// The columns of one design's table, for the help and the messages.
std::string tableColumnNames();

}  // namespace korvane
