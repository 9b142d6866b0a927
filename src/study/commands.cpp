// The design and study commands: the design from the file and the command line, the
// study's columns and its rows, and where a result is written.
#include <algorithm>
#include <cerrno>
#include <optional>

#include "study/command_line.h"
#include "study/out_file.h"

namespace korvane {

namespace {

OutputFormat formatOf(const Options& o) {
  const std::string& f = o.format.empty() ? (o.command == "design" ? "text" : "csv") : o.format;
  if (f == "text") return OutputFormat::Text;
  if (f == "json") return OutputFormat::Json;
  if (f == "csv") return OutputFormat::Csv;
  usage("--format " + cut(o.format) + ": not a format; accepted: text, json, csv");
}

std::vector<const Quantity*> studyColumns(const Options& o, const std::vector<Vary>& varies, bool glider) {
  std::vector<const Quantity*> list;
  if (!o.columns.empty()) {
    for (const std::string& name : splitList(o.columns)) {
      const Quantity* q = findQuantity(name);
      if (q == nullptr)
        usage({"--columns ", cut(o.columns), ": ", cut(name), ": unknown column; ", didYouMean(name, columnSymbols()),
               "accepted: ", acceptedColumns()});
      if (std::find(list.begin(), list.end(), q) != list.end())
        usage({"--columns ", cut(o.columns), ": ", name, " is named twice; accepted: each column once"});
      list.push_back(q);
    }
    return list;
  }
  for (const Vary& v : varies) list.push_back(v.quantity);
  std::vector<const char*> names = {"S", "W/S", "AR", "Vmins", "RSmin", "LDmax", "THPm"};
  if (!glider) names.insert(names.end(), {"RCstar", "RCmax", "V@RCmax", "FP", "WV2"});
  for (const char* name : names) {
    const Quantity* q = findQuantity(name);
    if (std::find(list.begin(), list.end(), q) == list.end()) list.push_back(q);
  }
  return list;
}

bool needsTable(const std::vector<const Quantity*>& columns) {
  return std::any_of(columns.begin(), columns.end(), [](const Quantity* q) { return q->figure != nullptr; });
}

bool needsEstimate(const std::vector<const Quantity*>& columns) {
  return std::any_of(columns.begin(), columns.end(), [](const Quantity* q) { return q->estimate != nullptr; });
}

}  // namespace

Setup setUp(const Options& o) {
  Setup s;
  std::optional<UnitSystem> given;
  if (!o.units.empty()) {
    given = parseUnits(o.units);
    if (!given) usage("--units " + cut(o.units) + ": accepted: us, si");
  }
  DesignFile file;
  if (!o.file.empty()) file = readDesignFile(o.file);
  s.units = given ? *given : file.units.value_or(UnitSystem::Us);
  applyDesignFile(s.draft, file, s.units);
  for (const std::string& set : o.sets) applyAssignment(s.draft, parseSetArgument(set), s.units);
  if (!o.kind.empty()) {
    const std::optional<bool> glider = parseKind(o.kind);
    if (!glider) usage("--kind " + cut(o.kind) + ": accepted: glider, powered (or g, p; in any case)");
    s.draft.glider = *glider;
  }
  return s;
}

std::vector<std::string_view> columnSymbols() {
  std::vector<std::string_view> names;
  for (std::span<const Quantity> group : {inputQuantities(), outputQuantities(), figureQuantities()})
    for (const Quantity& q : group) names.push_back(q.symbol);
  return names;
}

std::string acceptedColumns() {
  std::string list;
  for (std::span<const Quantity> group :
       {inputQuantities(), outputQuantities(), figureQuantities(), estimateQuantities()})
    for (const Quantity& q : group) list += (list.empty() ? "" : ", ") + std::string(q.symbol);
  return list;
}

std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> names;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    std::string name = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    names.push_back(name);
    if (comma == std::string::npos) return names;
    start = comma + 1;
  }
}

int writeResult(const Options& o, std::string_view text, CommandIo& io) {
  if (o.out.empty()) {
    io.out += text;
    return 0;
  }
  OutFile file;
  std::string error = openOutFile(o.out, file);
  if (error.empty()) error = writeOutFile(file, text);
  if (error.empty()) error = commitOutFile(file);
  if (error.empty()) return 0;
  return cannotWrite(o, error, file.error, io);
}

int cannotWrite(const Options& o, const std::string& reason, int error, CommandIo& io) {
  // A reader that has gone ends the program as a closed standard output does.
  if (error == EPIPE) {
    io.closedPipe = true;
  } else {
    io.err += "korvane " + o.command + ": cannot write the output: " + oneLine(reason) + "\n";
  }
  return kExitFailure;
}

int designFails(const Options& o, const Failure& f, CommandIo& io) {
  io.err += "korvane " + o.command + ": the design fails: " + describeFailure(f) + "\n";
  return kExitFailure;
}

int runDesign(const Options& o, CommandIo& io) {
  const OutputFormat format = formatOf(o);
  const Setup s = setUp(o);
  const DesignResult r = evaluateDesign(finishDesign(s.draft), o.table, &s.draft.estimate);
  if (r.failure) return designFails(o, *r.failure, io);
  return writeResult(o, formatDesign(r, s.units, format), io);
}

int runStudy(const Options& o, CommandIo& io, const StudyEnvironment& env) {
  const OutputFormat format = formatOf(o);
  const Setup s = setUp(o);
  if (o.varies.empty()) usage("study: accepted: at least one --vary NAME=FROM:TO:STEP");
  const std::vector<Vary> varies = parseVaries(o, s, env);
  const std::vector<const Quantity*> columns = studyColumns(o, varies, s.draft.glider);
  // Each row is appended to the text as it is computed: a study keeps no designs, only
  // the text it writes at the end.
  std::string text = studyHeader(columns, s.draft.glider, s.units, format);
  std::size_t rows = 0;
  forEachDesign(s, varies, needsTable(columns), needsEstimate(columns), [&](const DesignResult& r, std::size_t, std::size_t) {
    appendStudyRow(text, columns, r, rows++, s.units, format);
  });
  text += studyFooter(rows, format);
  return writeResult(o, text, io);
}

}  // namespace korvane
