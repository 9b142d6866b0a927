// The three commands: their options (CLI11), the design they build, what they write.
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <optional>

#include "study/chart.h"
#include "study/design_input.h"
#include "study/evaluate.h"
#include "study/out_file.h"
#include "study/output.h"
#include "study/plot.h"
#include "study/study.h"

namespace korvane {

namespace {

struct CommandText {
  std::string_view name;
  std::string_view summary;
  std::string_view example;
};

constexpr CommandText kCommands[] = {
    {"design",
     "Computes one design with no dialogue: every parameter and derived quantity of the report, by symbol, "
     "with its unit, and with --table the sink and climb table, FP and WV2.",
     "korvane design examples/motor_glider.toml --set B=45 --table --format json"},
    {"study",
     "A trade study over one or two parameters: one row per combination, the first --vary outermost. "
     "A design that fails is a row naming its failure.",
     "korvane study examples/motor_glider.toml --vary B=40:56:4 --vary W=1200:1400:100 --format csv"},
    {"plot",
     "Draws one design's table (the consistent curves; a glider's speed polar) or a study's column "
     "against the first varied parameter, one curve per value of the second.",
     "korvane plot examples/motor_glider.toml --out climb.svg\n"
     "  korvane plot examples/motor_glider.toml --vary B=40:56:1 --vary W=1200:1400:100 --terminal"},
};

struct Options {
  std::string command;
  std::string file;
  std::vector<std::string> sets;
  std::vector<std::string> varies;
  std::string kind, units, format, out, columns, size = "800x600";
  bool table = false;
  bool terminal = false;
};

[[noreturn]] void usage(std::string_view what) { throw UsageError{std::string(what)}; }

// A message put together from its pieces.
[[noreturn]] void usage(std::initializer_list<std::string_view> pieces) {
  std::string what;
  for (std::string_view piece : pieces) what += piece;
  usage(what);
}

const CommandText& commandText(std::string_view name) {
  for (const CommandText& c : kCommands)
    if (c.name == name) return c;
  return kCommands[0];
}

void addOptions(CLI::App& app, Options& o) {
  const std::string& c = o.command;
  app.add_option("FILE", o.file, "TOML design file: NAME = VALUE lines, names as for --set, and units = \"us\"|\"si\"");
  app.add_option("--set", o.sets, "NAME=VALUE: a parameter (Vs1 CLmax CLmaxf W Wu B E Vmax BHP Dp RPM ALT) or kind")
      ->type_size(1)->allow_extra_args(false);
  app.add_option("--kind", o.kind, "glider|powered (default: the file's, else glider, as the dialogue)");
  app.add_option("--units", o.units, "us|si: the units of the values in and out (default us: MPH LB FT in HP)");
  if (c == "study" || c == "plot")
    app.add_option("--vary", o.varies, "NAME=FROM:TO:STEP: a parameter over a range (up to two)")
        ->type_size(1)->allow_extra_args(false);
  if (c == "design") app.add_flag("--table", o.table, "add the sink and climb table, FP and WV2");
  if (c != "plot") app.add_option("--format", o.format, c == "design" ? "text|json|csv (default text)" : "csv|json|text (default csv)");
  if (c != "design")
    app.add_option("--columns", o.columns,
                   c == "study" ? "NAME,NAME,...: the columns (report quantities and table figures)"
                                : "a study's column (default LDmax), or a design's table columns NAME,NAME,...");
  app.add_option("--out", o.out, c == "plot" ? "PATH.svg|.png|.pdf: the image file" : "PATH: write to this file, not stdout");
  if (c == "plot") {
    app.add_flag("--terminal", o.terminal, "draw the chart in the terminal (Unicode braille)");
    app.add_option("--size", o.size, "WIDTHxHEIGHT of the image in pixels (default 800x600)");
  }
}

std::string acceptedOptions(const CLI::App& app) {
  std::string list = "FILE";
  for (const CLI::Option* opt : app.get_options())
    if (!opt->get_positional()) list += ", " + opt->get_name();
  return list;
}

std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// ---- the design from the file and the command line

struct Setup {
  DesignDraft draft;
  UnitSystem units = UnitSystem::Us;
};

OutputFormat formatOf(const Options& o) {
  const std::string& f = o.format.empty() ? (o.command == "design" ? "text" : "csv") : o.format;
  if (f == "text") return OutputFormat::Text;
  if (f == "json") return OutputFormat::Json;
  if (f == "csv") return OutputFormat::Csv;
  usage("--format " + o.format + ": not a format; accepted: text, json, csv");
}

Setup setUp(const Options& o) {
  Setup s;
  std::optional<UnitSystem> given;
  if (!o.units.empty()) {
    given = parseUnits(o.units);
    if (!given) usage("--units " + o.units + ": accepted: us, si");
  }
  DesignFile file;
  if (!o.file.empty()) file = readDesignFile(o.file);
  s.units = given ? *given : file.units.value_or(UnitSystem::Us);
  for (const Assignment& a : file.assignments) applyAssignment(s.draft, a, file.units.value_or(s.units));
  for (const std::string& set : o.sets) applyAssignment(s.draft, parseSetArgument(set), s.units);
  if (!o.kind.empty()) {
    const std::optional<bool> glider = parseKind(o.kind);
    if (!glider) usage("--kind " + o.kind + ": accepted: glider, powered");
    s.draft.glider = *glider;
  }
  return s;
}

// ---- --vary

struct Vary {
  const Quantity* quantity = nullptr;
  std::vector<float> shown;  // the values in the units in force
  std::vector<float> model;  // the same in the model's units
};

Vary parseVary(const std::string& arg, const Setup& s, std::size_t maxPoints) {
  const std::string where = "--vary " + arg;
  const std::size_t eq = arg.find('=');
  const std::string name = arg.substr(0, eq);
  const Quantity* q = findQuantity(name);
  if (eq == std::string::npos) usage(where + ": accepted: NAME=FROM:TO:STEP, NAME one of " + acceptedInputNames());
  if (q == nullptr || q->input == nullptr)
    usage(where + ": " + name + ": not a parameter that can vary; accepted: " + acceptedInputNames().substr(0, acceptedInputNames().rfind(',')));
  if (s.draft.glider && q->shown == Shown::Powered)
    usage(where + ": " + name + ": a glider takes the glider values of BHP, Dp and RPM; accepted: --kind powered, or another parameter");
  const std::string unit(unitName(q->dimension, s.units));
  const std::string accepted = "; accepted: " + name + "=FROM:TO:STEP, numbers" + (unit.empty() ? "" : " in " + unit) +
                               ", FROM <= TO, STEP > 0, at most " + std::to_string(maxPoints) + " points";
  std::vector<std::string> parts;
  for (std::size_t start = eq + 1;;) {
    const std::size_t colon = arg.find(':', start);
    parts.push_back(arg.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  if (parts.size() != 3 || std::any_of(parts.begin(), parts.end(), [](const std::string& p) { return p.empty(); }))
    usage(where + ": the range is empty or incomplete" + accepted);
  double n[3];
  for (int i = 0; i < 3; ++i) {
    const std::optional<double> v = parseNumber(parts[i]);
    if (!v) usage({where, ": \"", parts[i], "\" is not a number", accepted});
    if (std::fabs(*v) > 3.4028234663852886e38) usage({where, ": ", parts[i], " is out of range", accepted});
    n[i] = *v;
  }
  const double from = n[0], to = n[1], step = n[2];
  if (step == 0) usage(where + ": the step is zero" + accepted);
  if (step < 0 || from > to) usage(where + ": the range runs backwards" + accepted);
  const double span = (to - from) / step;
  if (!(span < static_cast<double>(maxPoints))) usage(where + ": the range has more than " + std::to_string(maxPoints) + " points" + accepted);
  // A point that lands a rounding error short of TO still counts.
  const auto count = static_cast<std::size_t>(std::floor(span + 1e-9)) + 1;
  Vary v;
  v.quantity = q;
  for (std::size_t i = 0; i < count; ++i) {
    const double value = from + static_cast<double>(i) * step;
    const std::optional<float> model = fromUnits(value, q->dimension, s.units);
    if (!model) usage({where, ": ", std::to_string(value), " is out of range", accepted});
    v.shown.push_back(static_cast<float>(value));
    v.model.push_back(*model);
  }
  return v;
}

std::vector<Vary> parseVaries(const Options& o, const Setup& s, const StudyEnvironment& env) {
  if (o.varies.size() > 2) usage("--vary " + o.varies[2] + ": accepted: at most two --vary");
  std::vector<Vary> list;
  for (const std::string& arg : o.varies) list.push_back(parseVary(arg, s, env.maxStudyPoints));
  if (list.size() == 2 && list[0].quantity == list[1].quantity)
    usage("--vary " + o.varies[1] + ": " + std::string(list[1].quantity->symbol) + " is varied twice; accepted: two different parameters");
  if (list.size() == 2 && list[0].model.size() * list[1].model.size() > env.maxStudyPoints)
    usage("--vary " + o.varies[1] + ": the study has more than " + std::to_string(env.maxStudyPoints) +
          " designs; accepted: at most " + std::to_string(env.maxStudyPoints) + " combinations");
  return list;
}

// ---- columns

std::string acceptedColumns() {
  std::string list;
  for (std::span<const Quantity> group : {inputQuantities(), outputQuantities(), figureQuantities()})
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

std::vector<const Quantity*> studyColumns(const Options& o, const std::vector<Vary>& varies, bool glider) {
  std::vector<const Quantity*> list;
  if (!o.columns.empty()) {
    for (const std::string& name : splitList(o.columns)) {
      const Quantity* q = findQuantity(name);
      if (q == nullptr) usage("--columns " + o.columns + ": " + name + ": unknown column; accepted: " + acceptedColumns());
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

// Every combination, the first --vary outermost: `each(design, i, j)` with the indices
// of the values of the first and the second --vary.
template <class Each>
void runStudy(const Setup& s, const std::vector<Vary>& varies, bool table, Each&& each) {
  const std::size_t outer = varies[0].model.size();
  const std::size_t inner = varies.size() > 1 ? varies[1].model.size() : 1;
  DesignDraft draft = s.draft;
  for (std::size_t i = 0; i < outer; ++i) {
    draft.input.*varies[0].quantity->input = varies[0].model[i];
    for (std::size_t j = 0; j < inner; ++j) {
      if (varies.size() > 1) draft.input.*varies[1].quantity->input = varies[1].model[j];
      each(evaluateDesign(finishDesign(draft), table), i, j);
    }
  }
}

// ---- writing

int emit(const Options& o, const std::string& text, CommandIo& io) {
  if (o.out.empty()) {
    io.out += text;
    return 0;
  }
  const std::string error = writeFileAtomically(o.out, text);
  if (error.empty()) return 0;
  io.err += "korvane " + o.command + ": --out " + error + "\n";
  return kExitUsage;
}

int designFails(const Options& o, const Failure& f, CommandIo& io) {
  io.err += "korvane " + o.command + ": the design fails: " + describeFailure(f) + "\n";
  return kExitFailure;
}

int runDesign(const Options& o, CommandIo& io) {
  const OutputFormat format = formatOf(o);
  const Setup s = setUp(o);
  const DesignResult r = evaluateDesign(finishDesign(s.draft), o.table);
  if (r.failure) return designFails(o, *r.failure, io);
  return emit(o, formatDesign(r, s.units, format), io);
}

int runStudyCommand(const Options& o, CommandIo& io, const StudyEnvironment& env) {
  const OutputFormat format = formatOf(o);
  const Setup s = setUp(o);
  if (o.varies.empty()) usage("study: accepted: at least one --vary NAME=FROM:TO:STEP");
  const std::vector<Vary> varies = parseVaries(o, s, env);
  const std::vector<const Quantity*> columns = studyColumns(o, varies, s.draft.glider);
  // Each row is appended to the text as it is computed: a study keeps no designs, only
  // the text it writes at the end.
  std::string text = studyHeader(columns, s.draft.glider, s.units, format);
  std::size_t rows = 0;
  runStudy(s, varies, needsTable(columns), [&](const DesignResult& r, std::size_t, std::size_t) {
    appendStudyRow(text, columns, r, rows++, s.units, format);
  });
  text += studyFooter(rows, format);
  return emit(o, text, io);
}

// ---- plot

std::string tableColumnNames() {
  std::string list;
  for (const TableColumn& c : tableColumns())
    if (c.symbol != "V") list += (list.empty() ? "" : ", ") + std::string(c.symbol);
  return list;
}


struct ImageTarget {
  ImageFormat format = ImageFormat::Svg;
  int width = 800;
  int height = 600;
};

ImageTarget imageTarget(const Options& o) {
  ImageTarget t;
  const std::string accepted = "accepted: --out PATH.svg, PATH.png or PATH.pdf, or --terminal";
  const std::size_t dot = o.out.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : o.out.substr(dot);
  if (ext == ".svg") t.format = ImageFormat::Svg;
  else if (ext == ".png") t.format = ImageFormat::Png;
  else if (ext == ".pdf") t.format = ImageFormat::Pdf;
  else usage("--out " + o.out + ": not an image file name; " + accepted);
  const std::size_t x = o.size.find('x');
  const std::optional<double> w = parseNumber(o.size.substr(0, x));
  const std::optional<double> h = x == std::string::npos ? std::nullopt : parseNumber(o.size.substr(x + 1));
  const auto fits = [](std::optional<double> v) { return v && *v >= 16 && *v <= 10000 && *v == std::floor(*v); };
  if (!fits(w) || !fits(h)) usage("--size " + o.size + ": accepted: WIDTHxHEIGHT, whole numbers from 16 to 10000");
  t.width = static_cast<int>(*w);
  t.height = static_cast<int>(*h);
  return t;
}

std::vector<const TableColumn*> plotTableColumns(const Options& o) {
  std::vector<const TableColumn*> list;
  if (o.columns.empty()) return list;
  const std::string accepted = tableColumnNames();
  for (const std::string& name : splitList(o.columns)) {
    const TableColumn* c = findTableColumn(name);
    if (c == nullptr || name == "V")
      usage({"--columns ", o.columns, ": ", name, ": not a column of the table; accepted: ", accepted});
    list.push_back(c);
  }
  return list;
}

const Quantity& plotStudyColumn(const Options& o) {
  const std::string name = o.columns.empty() ? "LDmax" : o.columns;
  const Quantity* q = findQuantity(name);
  if (q == nullptr) usage("--columns " + o.columns + ": " + name + ": not one column; accepted: one of " + acceptedColumns());
  return *q;
}

std::optional<Chart> buildChart(const Options& o, CommandIo& io, const StudyEnvironment& env, int& status) {
  const Setup s = setUp(o);
  if (o.varies.empty()) {
    const std::vector<const TableColumn*> columns = plotTableColumns(o);
    const DesignResult r = evaluateDesign(finishDesign(s.draft), true);
    if (r.failure) {
      status = designFails(o, *r.failure, io);
      return std::nullopt;
    }
    const bool consistent = columns.empty() || std::any_of(columns.begin(), columns.end(), [](const TableColumn* c) {
      return c->consistent;
    });
    if (consistent && r.consistentFailure) {
      io.err += "korvane plot: the design's consistent table fails: " + describeFailure(*r.consistentFailure) +
                "; its calculator's columns can be drawn with --columns RC,Sink\n";
      status = kExitFailure;
      return std::nullopt;
    }
    return designChart(r, columns, s.units);
  }
  const std::vector<Vary> varies = parseVaries(o, s, env);
  const Quantity& column = plotStudyColumn(o);
  StudyAxis first{varies[0].quantity, {}};
  std::optional<StudyAxis> second;
  if (varies.size() > 1) second = StudyAxis{varies[1].quantity, {}};
  std::vector<std::optional<float>> values;
  runStudy(s, varies, column.figure != nullptr, [&](const DesignResult& r, std::size_t i, std::size_t j) {
    values.push_back(quantityValue(column, r));
    first.values.push_back(varies[0].shown[i]);
    if (second) second->values.push_back(varies[1].shown[j]);
  });
  return studyChart(values, column, first, second, s.units);
}

int runPlot(const Options& o, CommandIo& io, const StudyEnvironment& env) {
  if (o.out.empty() == !o.terminal)
    usage("plot: accepted: exactly one of --out PATH.svg|.png|.pdf and --terminal");
  const ImageTarget target = o.terminal ? ImageTarget{} : imageTarget(o);
  int status = 0;
  const std::optional<Chart> chart = buildChart(o, io, env, status);
  if (!chart) return status;
  if (o.terminal) {
    const std::string drawn = brailleChart(*chart, env.terminalColumns, std::max(env.terminalRows - 1, 8), env.colour);
    io.out += env.utf8 ? drawn : asciiChart(drawn);
    return 0;
  }
  const std::string error = writeFileAtomically(o.out, [&](const std::string& temporary) {
    return writeChartImage(*chart, target.format, temporary, target.width, target.height);
  });
  if (error.empty()) return 0;
  io.err += "korvane plot: --out " + oneLine(error) + "\n";
  return kExitUsage;
}

int dispatch(const Options& o, CommandIo& io, const StudyEnvironment& env) {
  if (o.command == "design") return runDesign(o, io);
  if (o.command == "study") return runStudyCommand(o, io, env);
  return runPlot(o, io, env);
}

void configure(CLI::App& app, Options& o) {
  const CommandText& text = commandText(o.command);
  app.description(std::string(text.summary));
  addOptions(app, o);
  std::string footer = "Example:\n  " + std::string(text.example) +
                       "\n\nNames are the report's symbols; whatever neither FILE nor --set gives is the "
                       "dialogue's default.";
  if (o.command != "design") footer += "\nColumns of a study: " + acceptedColumns() + ".";
  if (o.command == "plot") footer += "\nColumns of one design's table: " + tableColumnNames() + ".";
  app.footer(footer);
}

}  // namespace

bool isStudyCommand(std::string_view word) {
  return std::any_of(std::begin(kCommands), std::end(kCommands),
                     [&](const CommandText& c) { return c.name == word; });
}

int runStudyCommand(const std::vector<std::string>& args, CommandIo& io, const StudyEnvironment& env) {
  if (args.empty() || !isStudyCommand(args[0])) {
    io.err += "korvane: accepted commands: design, study, plot\n";
    return kExitUsage;
  }
  Options o;
  o.command = args[0];
  CLI::App app{"", "korvane " + o.command};
  configure(app, o);
  std::vector<std::string> rest(args.rbegin(), args.rend() - 1);  // CLI11 takes them reversed
  try {
    app.parse(rest);
  } catch (const CLI::CallForHelp&) {
    io.out += app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    io.err += "korvane " + o.command + ": " + oneLine(e.what()) + "; accepted: " + acceptedOptions(app) + "\n";
    return kExitUsage;
  }
  try {
    return dispatch(o, io, env);
  } catch (const UsageError& e) {
    io.err += "korvane " + o.command + ": " + oneLine(e.message) + "\n";
    return kExitUsage;
  }
}

namespace {

StudyEnvironment environmentOfTerminal() {
  StudyEnvironment env;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    env.terminalColumns = size.ws_col;
    env.terminalRows = size.ws_row;
  }
  // The locale's character set, as the dialogue's screens take it: only a UTF-8 one
  // shows the braille cells.
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const std::string_view codeset = nl_langinfo(CODESET);
    env.utf8 = codeset == "UTF-8" || codeset == "utf8";
    std::setlocale(LC_CTYPE, "C");
  }
  const char* term = std::getenv("TERM");
  // NO_COLOR counts only when set and not empty, as the dialogue's screens take it.
  const char* noColour = std::getenv("NO_COLOR");
  env.colour = isatty(STDOUT_FILENO) == 1 && (noColour == nullptr || noColour[0] == '\0') &&
               (term == nullptr || std::string_view(term) != "dumb");
  return env;
}

}  // namespace

int studyMain(int argc, char** argv) {
  // A closed pipe is a write error, not a signal that kills the program.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  CommandIo io;
  const int status = runStudyCommand(args, io, environmentOfTerminal());
  writeFully(STDERR_FILENO, io.err);
  // A reader that has gone (a closed pipe) ends the command quietly.
  if (!writeFully(STDOUT_FILENO, io.out) && errno != EPIPE) {
    writeFully(STDERR_FILENO, "korvane " + args[0] + ": cannot write the output: " + std::strerror(errno) + "\n");
    return kExitUsage;
  }
  return status;
}

}  // namespace korvane
