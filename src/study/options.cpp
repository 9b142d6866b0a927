// The command line of the commands: each row's options (CLI11), the help with its
// example, the option library's errors as one line, and the dispatch by the table.
#include <CLI/CLI.hpp>
#include <algorithm>

#include "base/message_text.h"
#include "study/command_line.h"
#include "study/command_table.h"
#include "study/out_file.h"

namespace korvane {

namespace {

void addOptions(CLI::App& app, Options& o, const CommandRow& c) {
  app.add_option("FILE", o.file, "TOML design file: NAME = VALUE lines, names as for --set, and units = \"us\"|\"si\"");
  app.add_option("--set", o.sets, "NAME=VALUE: a parameter (Vs1 CLmax CLmaxf W Wu B E Vmax BHP Dp RPM ALT), kind, "
                 "or an input of the performance estimate (S construction gear prop fuselage bracing section flaps "
                 "prop_off; a glider's ballast ballast_max thermal thermal_radius; a powered design's runway fuel sfc "
                 "reserve cruise_alt power climb_to)")
      ->type_size(1)->allow_extra_args(false);
  app.add_option("--kind", o.kind, "glider|powered, or g|p, in any case (default: the file's, else glider, as the dialogue)");
  app.add_option("--units", o.units, "us|si: the units of the values in and out (default us: MPH LB FT in HP)");
  if ((c.options & kTakesVary) != 0)
    app.add_option("--vary", o.varies, "NAME=FROM:TO:STEP: a parameter over a range (up to two)")
        ->type_size(1)->allow_extra_args(false);
  if ((c.options & kTakesTable) != 0) app.add_flag("--table", o.table, "add the sink and climb table, FP and WV2");
  if ((c.options & kTakesClimb) != 0)
    app.add_option("--climb", o.climbs, "RATE[,RATE...]: a glider's cross-country table at these achieved climb "
                   "rates (ft/min, SI m/s) by MacCready's relation, instead of the thermal models'")
        ->type_size(1)->allow_extra_args(false);
  if ((c.options & kTakesFormat) != 0) app.add_option("--format", o.format, std::string(c.format));
  if ((c.options & kTakesColumns) != 0) {
    app.add_option("--columns", o.columns, std::string(c.columns));
    app.add_option("--jobs", o.jobs, "N: compute the designs on N threads (default: the machine's cores; 1: one thread)");
  }
  if ((c.options & kTakesStrict) != 0)
    app.add_flag("--strict", o.strict, "refuse a design that fails a plausibility check (status 2), not only warn");
  if ((c.options & kTakesTarget) != 0) {
    app.add_option("--for", o.forName, "NAME or NAME=LO:HI: the parameter solved for (or S), over its range "
                   "(default: from half to twice the design's value)");
    app.add_option("--target", o.target, "FIGURE=VALUE: the figure and the value it is to have");
  }
  if ((c.options & kTakesSizing) != 0) {
    app.add_option("--free", o.frees, "NAME=LO:HI: a parameter the sizing may change (an entered figure or S; up to six)")
        ->type_size(1)->allow_extra_args(false);
    app.add_option("--maximise", o.maximise, "FIGURE: the figure to make largest");
    app.add_option("--minimise", o.minimise, "FIGURE: the figure to make smallest");
    app.add_option("--require", o.requirements, "FIGURE<=VALUE or FIGURE>=VALUE: a limit the design must meet")
        ->type_size(1)->allow_extra_args(false);
  }
  app.add_option("--out", o.out, std::string(c.out));
  if ((c.options & kTakesTerminal) != 0) {
    app.add_flag("--terminal", o.terminal, "draw the chart in the terminal (Unicode braille)");
    app.add_option("--size", o.size, "the image's " + sizeAccepted());
  }
}

// --format, or the command's own format without it (the first its help names); a
// format the command's help does not name is refused.
OutputFormat formatOf(const Options& o, const CommandRow& c) {
  const std::string_view formats = c.format.substr(0, c.format.find(' '));  // "text|json|csv"
  const std::string f = o.format.empty() ? std::string(formats.substr(0, formats.find('|'))) : o.format;
  std::string accepted;
  bool named = false;
  for (std::size_t start = 0; start <= formats.size();) {
    const std::size_t bar = std::min(formats.find('|', start), formats.size());
    const std::string_view one = formats.substr(start, bar - start);
    named = named || one == f;
    accepted += (accepted.empty() ? "" : ", ") + std::string(one);
    start = bar + 1;
  }
  if (named && f == "text") return OutputFormat::Text;
  if (named && f == "json") return OutputFormat::Json;
  if (named && f == "csv") return OutputFormat::Csv;
  usage("--format " + cut(o.format) + ": not a format; accepted: " + accepted);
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

// A flag takes no value: the option library would read --table=no as false and
// --table=2 as true, so any value is refused before it parses.
void refuseFlagValues(const CLI::App& app, const std::vector<std::string>& args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::size_t eq = args[i].find('=');
    if (!args[i].starts_with("--") || eq == std::string::npos) continue;
    const std::string flag = args[i].substr(0, eq);
    const CLI::Option* opt = app.get_option_no_throw(flag);
    if (opt != nullptr && opt->get_expected_max() == 0)
      throw CLI::ConversionError(flag, std::vector<std::string>{args[i].substr(eq + 1)});
  }
}

void configure(CLI::App& app, Options& o, const CommandRow& c) {
  app.description(std::string(c.summary) + "\n" + std::string(kWhichFigures));
  addOptions(app, o, c);
  std::string footer = "Example:\n  " + std::string(c.example) +
                       "\n\nNames are the report's symbols (korvane quantities lists them with their units); "
                       "whatever neither FILE nor --set gives is the dialogue's default.";
  if ((c.options & kTakesColumns) != 0) footer += "\nColumns of a study: " + acceptedColumns() + ".";
  if ((c.options & kTakesTerminal) != 0) footer += "\nColumns of one design's table: " + tableColumnNames() + ".";
  if ((c.options & (kTakesSizing | kTakesTarget)) != 0 && (c.options & kTakesColumns) == 0)
    footer += "\nFigures: " + acceptedColumns() + ".";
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

std::string quotedArgument(std::string_view argument) { return messageText(cut(argument)); }

bool isStudyCommand(std::string_view word) { return findCommand(word) != nullptr; }

int runCommand(const std::vector<std::string>& args, CommandIo& io, const StudyEnvironment& env) {
  const CommandRow* const command = args.empty() ? nullptr : findCommand(args[0]);
  if (command == nullptr) {
    std::vector<std::string_view> names;
    for (const CommandRow& c : commandRows()) names.push_back(c.name);
    io.err += "korvane: " + (args.empty() ? std::string() : didYouMean(args[0], names)) +
              "accepted commands: " + commandNames(", ") + "\n";
    return kExitUsage;
  }
  Options o;
  o.command = args[0];
  CLI::App app{"", "korvane " + o.command};
  configure(app, o, *command);
  std::vector<std::string> rest(args.rbegin(), args.rend() - 1);  // CLI11 takes them reversed
  try {
    refuseFlagValues(app, args);
    app.parse(rest);
  } catch (const CLI::CallForHelp&) {
    io.out += app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    io.err += "korvane " + o.command + ": " + messageText(parseErrorLine(app, o.command, e)) + "\n";
    return kExitUsage;
  }
  try {
    refuseEmptyValues(app);
    if (!o.out.empty() && o.out != kStandardOutputPath && !o.file.empty() && sameRegularFile(o.file, o.out))
      usage({"--out ", cut(o.out), ": the design file ", cut(o.file), " itself; accepted: another file"});
    if ((command->options & kTakesFormat) != 0) o.outputFormat = formatOf(o, *command);
    return command->run(o, io, env);
  } catch (const UsageError& e) {
    io.err += "korvane " + o.command + ": " + messageText(e.message) + "\n";
    return kExitUsage;
  }
}

}  // namespace korvane
