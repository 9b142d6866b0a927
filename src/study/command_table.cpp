// The rows of the command table.
#include "study/command_table.h"

#include <algorithm>

#include "study/command_line.h"
#include "study/sizing.h"

namespace korvane {

namespace {

constexpr CommandRow kCommands[] = {
    {"design", "one design: its estimate and report quantities, --table its table",
     "Computes one design with no dialogue: every parameter and derived quantity of the report, by symbol, "
     "with its unit, and with --table the sink and climb table, FP and WV2.",
     "korvane design examples/motor_glider.toml --set B=45 --table --format json", kTakesTable | kTakesFormat | kTakesClimb | kTakesStrict,
     "text|json|csv (default text)", "", "PATH: write to this file, not stdout", runDesign},
    {"study", "a trade study over one or two parameters (--vary): a row a design",
     "A trade study over one or two parameters: one row per combination, the first --vary outermost. "
     "A design that fails is a row naming its failure.",
     "korvane study examples/motor_glider.toml --vary B=40:56:4 --vary W=1200:1400:100 --format csv",
     kTakesVary | kTakesFormat | kTakesColumns | kTakesStrict, "csv|json|text (default csv)",
     "NAME,NAME,...: the columns (report quantities and table figures)", "PATH: write to this file, not stdout",
     runStudy},
    {"plot", "a design's climb and sink curves or a study's columns, as an image\n              or in the terminal",
     "Draws one design's curves (the estimate's and the calculator's consistent ones, with their optima "
     "marked; a glider's speed polar) or a study's columns against the first varied parameter, one curve "
     "per value of the second.",
     "korvane plot examples/motor_glider.toml --out climb.svg\n"
     "  korvane plot examples/motor_glider.toml --vary B=40:56:1 --vary W=1200:1400:100 --terminal\n"
     "  korvane plot examples/trainer.toml --free B=26:40 --free BHP=70:160 --minimise BHP "
     "--require RCcmax>=800 --require AR<=8 --out trade.svg",
     kTakesVary | kTakesColumns | kTakesTerminal | kTakesStrict | kTakesSizing, "",
     "a study's columns NAME,NAME,... (of two units at most; default: the first of estimate.RC_max, "
     "estimate.V_max, estimate.LDmax, estimate.ceiling (a glider: estimate.LDmax, estimate.sink_min, "
     "estimate.V_LDmax) that depends on every varied parameter), or a design's table columns NAME,NAME,...",
     "PATH.svg|.png|.pdf: the image file", runPlot},
    {"quantities", "every symbol: its meaning, its unit in both systems, its kind",
     "Lists every symbol of design files, --set, --vary, --columns and the outputs: what it is, its unit in "
     "US and SI units, and which kind of aircraft has it; then the keys that take a text and their values. "
     "With --kind (or a design file) only that kind's.",
     "korvane quantities --kind glider", kTakesFormat, "text|json (default text)", "",
     "PATH: write to this file, not stdout", runQuantities},
    {"solve", "goal seek: the value of one parameter that gives a figure its target",
     "Goal seek: the value of one parameter, within its range, that gives a figure its target; or which end "
     "of the range comes closest.",
     "korvane solve examples/motor_glider.toml --for B=40:60 --target LDmax=22", kTakesTarget | kTakesFormat,
     "text|json|csv (default text)", "", "PATH: write to this file, not stdout", runSolve},
    {"size", "the best design over up to six free parameters within required limits",
     "Sizing: the design that makes one figure best over up to six free parameters while others stay within "
     "their limits; its margins, the active limits and what relaxing each by 1 % gives.",
     "korvane size examples/trainer.toml --free B=26:40 --free BHP=70:160 --minimise BHP "
     "--require RCcmax>=800 --require AR<=8 --out best.toml",
     kTakesSizing | kTakesFormat, "text|json|csv (default text)", "", "PATH: write the optimum to this design file",
     runSize},
};

}  // namespace

std::span<const CommandRow> commandRows() { return kCommands; }

const CommandRow* findCommand(std::string_view name) {
  for (const CommandRow& c : kCommands)
    if (c.name == name) return &c;
  return nullptr;
}

std::string commandNames(std::string_view separator) {
  std::string names;
  for (const CommandRow& c : kCommands) names += (names.empty() ? "" : std::string(separator)) + std::string(c.name);
  return names;
}

std::string commandListing() {
  std::string text;
  for (const CommandRow& c : kCommands) {
    std::string name(c.name);
    name.resize(std::max<std::size_t>(name.size() + 2, 12), ' ');
    text += "  " + name + std::string(c.listing) + "\n";
  }
  return text;
}

}  // namespace korvane
