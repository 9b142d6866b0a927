// The faults a new user met in the study commands, one row each: the command that
// showed it and what its output must now say. Each row failed before its fix.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>

#include "study_support.h"

namespace korvane {
namespace {

using test::CommandRun;
using test::jsonOf;

bool within80(const std::string& text) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.size() > 80) return false;
  return true;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The line of a quantity in a text report: "  S   100   m2  wing area".
std::string lineOf(const std::string& text, const std::string& symbol) {
  const std::size_t at = text.find("\n  " + symbol + " ");
  return at == std::string::npos ? "" : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

struct Fault {
  const char* what;
  std::vector<std::string> args;
  std::function<bool(const CommandRun&)> fixed;
};

TEST(ReaderFaults, EachFaultOfTheFirstReadingIsGone) {
  StudyEnvironment env;
  env.terminalColumns = 100;
  env.terminalRows = 40;
  const std::vector<Fault> faults = {
      {"the text report opens with the estimate",
       {"design", "--kind", "powered"},
       [](const CommandRun& r) { return r.io.out.find("Performance estimate") < r.io.out.find("Input parameters"); }},
      {"the calculator's figures come under a heading that says what they are",
       {"design"},
       [](const CommandRun& r) { return has(r.io.out, "The calculator's figures: its method's own idealised figures"); }},
      {"the text report says which figures to use, with the validation's figure",
       {"design"},
       [](const CommandRun& r) { return has(r.io.out, "Design with the estimate (") && has(r.io.out, " within 10 %"); }},
      {"a study's text says it too",
       {"study", "--vary", "B=40:50:5", "--format", "text"},
       [](const CommandRun& r) { return r.io.out.starts_with("Design with the estimate ("); }},
      {"and each command's help",
       {"study", "--help"},
       [](const CommandRun& r) { return has(r.io.out, "Design with the estimate ("); }},
      {"a study's default columns are the estimate's",
       {"study", "--kind", "powered", "--vary", "B=40:50:5"},
       [](const CommandRun& r) {
         return r.io.out.starts_with("B (FT),S (FT2),W/S (LB/FT2),AR,estimate.LDmax,") && !has(r.io.out, "RSmin");
       }},
      {"a study chart's default column is the estimate's",
       {"plot", "--vary", "B=40:50:5", "--vary", "W=600:800:100", "--terminal"},
       [](const CommandRun& r) { return has(r.io.out, "estimate.LDmax (the estimate's best glide ratio) against B"); }},
      {"a design's chart marks the estimate's optima",
       {"plot", "--terminal"},
       [](const CommandRun& r) { return has(r.io.out, "Estimate's best glide") && has(r.io.out, "Estimate's minimum sink"); }},
      {"a sink rate and a climb rate are in one unit, the calculator's and the estimate's alike",
       {"design", "--kind", "powered", "--table", "--format", "json"},
       [](const CommandRun& r) {
         const nlohmann::json j = jsonOf(r);
         return j["outputs"]["RSmin"]["unit"] == "ft/min" && j["outputs"]["RCstar"]["unit"] == "ft/min" &&
                j["estimate"]["sink_min"]["unit"] == "ft/min" && j["table"]["columns"][4]["unit"] == "ft/min";
       }},
      {"drag and thrust are forces",
       {"design", "--kind", "powered", "--units", "si", "--format", "json"},
       [](const CommandRun& r) {
         const nlohmann::json j = jsonOf(r);
         return j["outputs"]["Dmin"]["unit"] == "N" && j["outputs"]["Ts"]["unit"] == "N";
       }},
      {"the calculator's sink and the estimate's are drawn on one axis",
       {"plot", "--columns", "Sink,estimate.Sink", "--terminal"},
       [](const CommandRun& r) { return r.status == 0 && !has(r.io.out, "ft/s"); }},
      {"square metres typed into a US file are warned of",
       {"design", "--kind", "powered", "--set", "S=14"},
       [](const CommandRun& r) { return r.status == 0 && has(r.io.err, "warning: S 14 FT2 gives CLmax") && has(r.io.err, "is S in m2?"); }},
      {"a stall speed above Vmax is warned of",
       {"design", "--kind", "powered", "--set", "Vs1=60"},
       [](const CommandRun& r) { return r.status == 0 && has(r.io.err, "warning: the stall speed Vs1 60 MPH is not below Vmax 52 MPH"); }},
      {"the README's example: its minimum sink below its stall speed is warned of",
       {"design", std::string(KORVANE_SOURCE_DIR) + "/examples/motor_glider.toml"},
       [](const CommandRun& r) { return has(r.io.err, "warning: the calculator's minimum sink is below the stall: Vmins 35.8 MPH < Vs1 42 MPH, CLmins 1.929 > CLmax 1.4"); }},
      {"--strict makes a warning an error",
       {"design", "--kind", "powered", "--set", "Vs1=60", "--strict"},
       [](const CommandRun& r) {
         return r.status == 2 && r.io.out.empty() && r.io.err.starts_with("korvane design: --strict: the stall speed");
       }},
      {"a study's text shows no float noise",
       {"study", "--units", "si", "--set", "S=10", "--vary", "B=15:16:1", "--columns", "B,AR", "--format", "text"},
       [](const CommandRun& r) { return has(r.io.out, " 22.5\n") && !has(r.io.out, "22.49"); }},
      {"an aspect ratio is shown to its meaningful digits",
       {"design", "--units", "si", "--set", "B=15", "--set", "S=10"},
       [](const CommandRun& r) { return std::regex_match(lineOf(r.io.out, "AR"), std::regex(" +AR +22.5 +aspect ratio")); }},
      {"a design's text with its table keeps to 80 columns",
       {"design", "--kind", "powered", "--table"},
       [](const CommandRun& r) { return within80(r.io.out); }},
      {"a study's text keeps to 80 columns",
       {"study", "--kind", "powered", "--vary", "B=40:50:5", "--vary", "W=600:800:100", "--format", "text"},
       [](const CommandRun& r) { return within80(r.io.out); }},
      {"in SI the estimate's curves step in round km/h",
       {"design", "--units", "si", "--table"},
       [](const CommandRun& r) {
         return std::regex_search(r.io.out, std::regex("\n +80 +[0-9.]+ +[0-9.]+\n +90 +[0-9.]+ +[0-9.]+\n"));
       }},
      {"a study chart compares several columns",
       {"plot", "--vary", "B=40:50:5", "--columns", "estimate.LDmax,LDmax", "--terminal"},
       [](const CommandRun& r) { return r.status == 0 && has(r.io.out, "estimate.LDmax, LDmax"); }},
      {"a glider's estimate says nothing of a powered aircraft's engine",
       {"design", "--table"},
       [](const CommandRun& r) { return has(r.io.out, "estimate.LDmax") && !has(r.io.out, "powered") && !has(r.io.out, "engine off"); }},
      {"nor does a chart of its figures",
       {"plot", "--vary", "B=40:50:5", "--columns", "estimate.LDmax", "--terminal"},
       [](const CommandRun& r) { return r.status == 0 && !has(r.io.out, "powered") && !has(r.io.out, "engine off"); }},
      {"construction takes its values in any case, as kind does",
       {"design", "--set", "construction=Composite"},
       [](const CommandRun& r) { return r.status == 0; }},
      {"prop on a glider is said not to be used, as BHP is",
       {"design", "--set", "prop=fixed-pitch"},
       [](const CommandRun& r) { return has(r.io.err, "not used: --set prop=fixed-pitch"); }},
      {"every symbol's meaning and units are listed",
       {"quantities"},
       [](const CommandRun& r) { return r.status == 0 && has(r.io.out, "  RSmin ") && has(r.io.out, "ft/min"); }},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    const CommandRun run = test::runCommand(f.args, env);
    EXPECT_TRUE(f.fixed(run)) << "status " << run.status << "\n" << run.io.err << run.io.out.substr(0, 3000);
  }
}

}  // namespace
}  // namespace korvane
