// The command line of the three commands: their options (CLI11), the help with an
// example each, the option library's errors as one line, and the dispatch.
#include <CLI/CLI.hpp>
#include <algorithm>

#include "study/command_line.h"
#include "study/out_file.h"
#include "study/sizing.h"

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
     "  korvane plot examples/motor_glider.toml --vary B=40:56:1 --vary W=1200:1400:100 --terminal\n"
     "  korvane plot examples/trainer.toml --free B=26:40 --free BHP=70:160 --minimise BHP "
     "--require RCcmax>=800 --require AR<=8 --out trade.svg"},
    {"solve",
     "Goal seek: the value of one parameter, within its range, that gives a figure its target; or which end "
     "of the range comes closest.",
     "korvane solve examples/motor_glider.toml --for B=40:60 --target LDmax=22"},
    {"size",
     "Sizing: the design that makes one figure best over up to six free parameters while others stay within "
     "their limits; its margins, the active limits and what relaxing each by 1 % gives.",
     "korvane size examples/trainer.toml --free B=26:40 --free BHP=70:160 --minimise BHP "
     "--require RCcmax>=800 --require AR<=8 --out best.toml"},
};

const CommandText& commandText(std::string_view name) {
  for (const CommandText& c : kCommands)
    if (c.name == name) return c;
  return kCommands[0];
}

void addOptions(CLI::App& app, Options& o) {
  const std::string& c = o.command;
  app.add_option("FILE", o.file, "TOML design file: NAME = VALUE lines, names as for --set, and units = \"us\"|\"si\"");
  app.add_option("--set", o.sets, "NAME=VALUE: a parameter (Vs1 CLmax CLmaxf W Wu B E Vmax BHP Dp RPM ALT), kind, "
                 "or an input of the performance estimate (S construction gear prop)")
      ->type_size(1)->allow_extra_args(false);
  app.add_option("--kind", o.kind, "glider|powered, or g|p, in any case (default: the file's, else glider, as the dialogue)");
  app.add_option("--units", o.units, "us|si: the units of the values in and out (default us: MPH LB FT in HP)");
  if (c == "study" || c == "plot")
    app.add_option("--vary", o.varies, "NAME=FROM:TO:STEP: a parameter over a range (up to two)")
        ->type_size(1)->allow_extra_args(false);
  if (c == "design") app.add_flag("--table", o.table, "add the sink and climb table, FP and WV2");
  if (c == "solve") {
    app.add_option("--for", o.forName, "NAME or NAME=LO:HI: the parameter solved for (or S), over its range "
                   "(default: from half to twice the design's value)");
    app.add_option("--target", o.target, "FIGURE=VALUE: the figure and the value it is to have");
  }
  if (c == "size" || c == "plot") {
    app.add_option("--free", o.frees, "NAME=LO:HI: a parameter the sizing may change (an entered figure or S; up to six)")
        ->type_size(1)->allow_extra_args(false);
    app.add_option("--maximise", o.maximise, "FIGURE: the figure to make largest");
    app.add_option("--minimise", o.minimise, "FIGURE: the figure to make smallest");
    app.add_option("--require", o.requirements, "FIGURE<=VALUE or FIGURE>=VALUE: a limit the design must meet")
        ->type_size(1)->allow_extra_args(false);
  }
  if (c != "plot") app.add_option("--format", o.format, c == "study" ? "csv|json|text (default csv)" : "text|json|csv (default text)");
  if (c == "study" || c == "plot") {
    app.add_option("--columns", o.columns,
                   c == "study" ? "NAME,NAME,...: the columns (report quantities and table figures)"
                                : "a study's column (default: the first of RCcmax, FP, RSmin, LDmax (a glider: Sinkcmin, "
                                  "LDcmax, RSmin, LDmax) that depends on every varied parameter), or a design's table "
                                  "columns NAME,NAME,...");
    app.add_option("--jobs", o.jobs, "N: compute the designs on N threads (default: the machine's cores; 1: one thread)");
  }
  app.add_option("--out", o.out, c == "plot" ? "PATH.svg|.png|.pdf: the image file"
                                 : c == "size" ? "PATH: write the optimum to this design file"
                                               : "PATH: write to this file, not stdout");
  if (c == "plot") {
    app.add_flag("--terminal", o.terminal, "draw the chart in the terminal (Unicode braille)");
    app.add_option("--size", o.size, "the image's " + sizeAccepted());
  }
}

std::string acceptedOptions(const CLI::App& app) {
  std::string list = "FILE";
  for (const CLI::Option* opt : app.get_options())
    if (!opt->get_positional()) list += ", " + opt->get_name();
  return list;
}

// An option's name and what it takes, as its help line says.
std::string optionAccepts(const CLI::Option& opt) {
  const std::string name = opt.get_positional() ? "FILE" : opt.get_name();
  return name + " " + opt.get_description();
}

// The option library's errors in the program's form: what was given, what is accepted.
std::string parseErrorLine(const CLI::App& app, const std::string& command, const CLI::ParseError& e) {
  const std::string what = e.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
    const std::vector<std::string> extras = app.remaining();
    const std::string given = extras.empty() ? what : cut(extras.front());
    if (given.starts_with("-")) return given + ": not an option of " + command + "; accepted: " + acceptedOptions(app);
    return given + ": a second design file; accepted: one FILE and the options " + acceptedOptions(app).substr(6);
  }
  // Only a flag converts what it is given (every other option takes a text).
  constexpr std::string_view kNotConverted = "Could not convert: ";
  if (what.starts_with(kNotConverted)) {
    const std::string given = what.substr(kNotConverted.size());
    const std::string flag = given.substr(0, given.find(' '));
    return cut(given) + ": " + flag + " takes no value; accepted: " + flag + " alone";
  }
  const std::string name = what.substr(0, what.find(':'));
  const CLI::Option* opt = app.get_option_no_throw(name);
  if (opt != nullptr && what.find("At Most") != std::string::npos)
    return name + " is given more than once; accepted: one " + optionAccepts(*opt);
  if (opt != nullptr && what.find("missing") != std::string::npos)
    return name + " has no value; accepted: " + optionAccepts(*opt);
  return oneLine(what) + "; accepted: " + acceptedOptions(app);
}

// An option given with an empty value is refused, not taken as its default.
void refuseEmptyValues(const CLI::App& app) {
  for (const CLI::Option* opt : app.get_options()) {
    if (opt->get_type_size() == 0) continue;  // a flag
    for (const std::string& value : opt->results())
      if (value.empty()) {
        if (opt->get_positional()) usage("FILE '': an empty file name; accepted: a design file's path");
        usage(opt->get_name() + " '': an empty value; accepted: " + optionAccepts(*opt));
      }
  }
}

int dispatch(const Options& o, CommandIo& io, const StudyEnvironment& env) {
  if (o.command == "design") return runDesign(o, io);
  if (o.command == "study") return runStudy(o, io, env);
  if (o.command == "solve") return runSolve(o, io);
  if (o.command == "size") return runSize(o, io);
  return runPlot(o, io, env);
}

void configure(CLI::App& app, Options& o) {
  const CommandText& text = commandText(o.command);
  app.description(std::string(text.summary));
  addOptions(app, o);
  std::string footer = "Example:\n  " + std::string(text.example) +
                       "\n\nNames are the report's symbols; whatever neither FILE nor --set gives is the "
                       "dialogue's default.";
  if (o.command == "study" || o.command == "plot") footer += "\nColumns of a study: " + acceptedColumns() + ".";
  if (o.command == "solve" || o.command == "size") footer += "\nFigures: " + acceptedColumns() + ".";
  if (o.command == "plot") footer += "\nColumns of one design's table: " + tableColumnNames() + ".";
  app.footer(footer);
}

}  // namespace

[[noreturn]] void usage(std::string_view what) { throw UsageError{std::string(what)}; }

// A message put together from its pieces.
[[noreturn]] void usage(std::initializer_list<std::string_view> pieces) {
  std::string what;
  for (std::string_view piece : pieces) what += piece;
  usage(what);
}

std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x20 && byte != 0x7f) {
      shown += ch;
    } else if (ch == '\n') {
      shown += "\\n";
    } else if (ch == '\t') {
      shown += "\\t";
    } else {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15];
    }
  }
  return shown;
}

bool isStudyCommand(std::string_view word) {
  return std::any_of(std::begin(kCommands), std::end(kCommands),
                     [&](const CommandText& c) { return c.name == word; });
}

int runCommand(const std::vector<std::string>& args, CommandIo& io, const StudyEnvironment& env) {
  if (args.empty() || !isStudyCommand(args[0])) {
    io.err += "korvane: accepted commands: design, study, plot, solve, size\n";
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
    io.err += "korvane " + o.command + ": " + printable(parseErrorLine(app, o.command, e)) + "\n";
    return kExitUsage;
  }
  try {
    refuseEmptyValues(app);
    if (!o.out.empty() && !o.file.empty() && sameRegularFile(o.file, o.out))
      usage({"--out ", cut(o.out), ": the design file ", cut(o.file), " itself; accepted: another file"});
    return dispatch(o, io, env);
  } catch (const UsageError& e) {
    io.err += "korvane " + o.command + ": " + printable(e.message) + "\n";
    return kExitUsage;
  }
}

}  // namespace korvane
