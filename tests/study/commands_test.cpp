#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>

#include "study/command_line.h"
#include "study/command_table.h"
#include "study/output.h"
#include "study/plot.h"
#include "study_support.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using test::CommandRun;
using test::jsonOf;
using test::readText;
using test::runCommand;
using test::TempDir;

TEST(FloatText, EveryFloatReadsBackFromTheJsonItWrites) {
  std::mt19937 random(9);
  std::vector<float> values = {1.4f, 0.01f, 1.0f / 3.0f, FLT_MAX, FLT_MIN, 1e-45f, -0.0f, 29655960.0f, 123456792.0f};
  for (int i = 0; i < 20000; ++i) {
    const auto bits = static_cast<std::uint32_t>(random());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (std::isfinite(f)) values.push_back(f);
  }
  for (float f : values) {
    const std::string text = nlohmann::json(floatAsJsonNumber(f)).dump();
    const auto back = static_cast<float>(nlohmann::json::parse(text).get<double>());
    ASSERT_EQ(std::memcmp(&back, &f, sizeof f), 0) << text;
  }
  EXPECT_EQ(nlohmann::json(floatAsJsonNumber(1.4f)).dump(), "1.4");
}

std::string repeated(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// ---- bad inputs: one line naming the place and the name, what is accepted, status 2.

struct BadInput {
  std::vector<std::string> args;
  std::string file;  // the text of FILE, which goes first when there is one
  std::string message;
};

TEST(BadInputs, EachIsOneLineWithItsPlaceStatusTwoAndNothingWritten) {
  const std::vector<BadInput> cases = {
      {{"design", "--set", "Vss1=40"}, "", "--set Vss1=40: Vss1: unknown name; did you mean Vs1? accepted: Vs1, CLmax,"},
      {{"design", "--set", "vs1=40"}, "", "vs1: unknown name; did you mean Vs1? accepted:"},
      {{"design", "--set", "Zebra=40"}, "", "Zebra: unknown name; accepted:"},
      {{"study", "--vary", "b=30:40:1"}, "", "b: not a parameter that can vary; did you mean B? accepted:"},
      {{"study", "--vary", "B=30:40:1", "--columns", "LDmx"}, "", "LDmx: unknown column; did you mean LDmax? accepted:"},
      {{"plot", "--terminal", "--columns", "sinkc"}, "", "sinkc: not a column of the table; did you mean Sinkc?"},
      // Empty values are refused, not taken as the defaults.
      {{"design", "--out", ""}, "", "--out '': an empty value; accepted: --out PATH"},
      {{"design", "--format", ""}, "", "--format '': an empty value; accepted: --format text|json|csv"},
      {{"design", "--units", ""}, "", "--units '': an empty value"},
      {{"design", "--kind", ""}, "", "--kind '': an empty value"},
      {{"study", "--vary", "B=30:40:1", "--columns", ""}, "", "--columns '': an empty value"},
      {{"design", ""}, "", "FILE '': an empty file name"},
      {{"design", "--set", ""}, "", "--set '': an empty value"},
      // A column named twice.
      {{"study", "--vary", "B=30:40:1", "--columns", "S,LDmax,S"}, "", "--columns S,LDmax,S: S is named twice"},
      {{"plot", "--terminal", "--columns", "RC,RC"}, "", "RC is named twice"},
      // The option library's errors in the program's form.
      {{"design", "--format", "json", "--format", "csv"}, "", "--format is given more than once; accepted: one --format text|json|csv"},
      {{"design", "--format"}, "", "--format has no value; accepted: --format text|json|csv"},
      {{"plot", "--format", "json"}, "", "--format: not an option of plot; accepted: FILE, --help, --set"},
      {{"design", "one.toml", "two.toml"}, "", "two.toml: a second design file; accepted: one FILE"},
      {{"design", "--table=maybe"}, "", "--table = maybe: --table takes no value; accepted: --table alone"},
      {{"design", "--table=no"}, "", "--table = no: --table takes no value; accepted: --table alone"},
      {{"design", "--table=2"}, "", "--table = 2: --table takes no value"},
      {{"design", "--table=-1"}, "", "--table = -1: --table takes no value"},
      {{"plot", "--terminal=yes"}, "", "--terminal = yes: --terminal takes no value"},
      // A refusal found among a study's designs comes before any row, naming the design.
      // (Vs1 varied beside W, so that CLmax follows from S, Vs1 and W; with W alone varied
      // the wing's CLmax stays and the stall speed follows.)
      {{"study", "--kind", "p", "--set", "S=1", "--vary", "W=1e30:3.4e38:1e33", "--vary", "Vs1=1:1:1", "--jobs", "1"}, "", "--set S=1: S: CLmax = 391 W / (S Vs1^2) leaves the float range or is not above 0 with Vs1 = 1 and W = 8.71001e+35;"},
      {{"study", "--kind", "p", "--set", "S=1", "--vary", "W=1e30:3.4e38:1e33", "--vary", "Vs1=1:1:1", "--format", "json"}, "", "with Vs1 = 1 and W = 8.71001e+35;"},
      {{"design", "--units", "si", "--set", "S=1e38"}, "", "S: 1e38 is out of range; accepted: a wing area above 0 in m2, at most 3.1613264461053117e+37"},
      {{"design", "--units", "si", "--set", "W=2e38"}, "", "W: 2e38 is out of range; accepted: a number in kg, at most 1.5434947608093184e+38"},
      {{"design"}, "S = true\n", ".toml:1: S: true is a boolean, not a number; accepted: a wing area above 0 in FT2"},
      // Quoted as the file has it, whatever the parser's own quoting.
      {{"design"}, "\"a b\" = 1\n\"a b\" = 2\n", ".toml:2: not a TOML design file: a b is given twice; accepted: each NAME once"},
      {{"design"}, "\"W\" = 1\n\"W\" = 2\n", ".toml:2: not a TOML design file: W is given twice"},
      {{"design"}, "\"W\\u202Ex\" = 1\n", ".toml:1: W\\xe2\\x80\\xaex: unknown name"},
      {{"design", "--kind", "g", "--kind", "p"}, "", "--kind is given more than once; accepted: one --kind glider|powered"},
      // Arguments quoted in a message: cut, and their control bytes escaped.
      {{"design", "--kind", "gl\x01\nider"}, "", "--kind gl\\x01\\nider: accepted: glider, powered"},
      {{"design", "--set", "W=" + std::string(500, '9') + "x"}, "", "... (503 bytes): W: \"9999"},
      // Values as the program prints them read back; the limits are exact.
      {{"study", "--vary", "B=40:50:1e-5"}, "", "the range has more than 1000000 points"},
      {{"study", "--vary", "B=16777216:16777220:1"}, "",
       "--vary B=16777216:16777220:1: the step 1 is finer than a float can tell apart (16777216 and 16777217 are the same value); accepted: a STEP of at least 2 here"},
      {{"design", "--set", "W=3.402824e+38"}, "", "W: 3.402824e+38 is out of range; accepted: a number in LB, at most 3.4028235e+38"},
      {{"design", "--set", "W=heavy"}, "", "--set W=heavy: W: \"heavy\" is not a number; accepted: a number in LB"},
      {{"design", "--set", "W=1e39"}, "", "--set W=1e39: W: 1e39 is out of range"},
      {{"design", "--set", "W=1e400"}, "", "W: 1e400 is out of range"},
      {{"design", "--set", "W=nan"}, "", "\"nan\" is not a number"},
      {{"design", "--set", "W"}, "", "--set W: accepted: NAME=VALUE"},
      {{"design", "--set", "kind=jet"}, "", "kind: accepted: \"glider\" or \"powered\""},
      {{"design", "--kind", "jet"}, "", "--kind jet: accepted: glider, powered"},
      {{"design", "--units", "imperial"}, "", "--units imperial: accepted: us, si"},
      {{"design", "--format", "xml"}, "", "--format xml: not a format; accepted: text, json, csv"},
      {{"design", "--frobnicate"}, "", "--frobnicate: not an option of design; accepted: FILE, --help, --set"},
      {{"design"}, "Vs1 = 40\nWspan = 3\n", ".toml:2: Wspan: unknown name; accepted:"},
      {{"design"}, "W = \"heavy\"\n", ".toml:1: W: \"heavy\" is not a number"},
      {{"design"}, "B = 1e39\n", ".toml:1: B: 1e+39 is out of range"},
      {{"design"}, "B = inf\n", ".toml:1: B: inf is out of range"},
      {{"design"}, "Vs1 = 40\nVs1 = 41\n", ".toml:2: not a TOML design file"},
      {{"design"}, "units = \"metric\"\n", ".toml:1: units: accepted: \"us\" or \"si\""},
      // Several faults: the first by line is reported.
      {{"design"}, "W = \"heavy\"\nB = \"long\"\n", ".toml:1: W: \"heavy\" is not a number"},
      {{"design"}, "Wspan = 1\nunits = \"metric\"\n", ".toml:1: Wspan: unknown name; accepted"},
      {{"design"}, "E = 1\nunits = 3\nWspan = 1\n", ".toml:2: units: accepted"},
      // Values that are not numbers, named as what they are.
      {{"design"}, "W = 1979-05-27\n", ".toml:1: W: 1979-05-27 is a date, not a number"},
      {{"design"}, "W = 07:32:00\n", ".toml:1: W: 07:32:00 is a time, not a number"},
      {{"design"}, "W = 1979-05-27T07:32:00Z\n", "is a date and time, not a number"},
      {{"design"}, "B = true\n", ".toml:1: B: true is a boolean, not a number"},
      {{"design"}, "B = [1, 2]\n", ".toml:1: B: array is an array, not a number"},
      {{"design"}, "kind = true\n", ".toml:1: kind: accepted: \"glider\" or \"powered\""},
      // Nesting beyond a flat file is refused before it is parsed.
      {{"design"}, "Vs1 = 40\n" + repeated("a.", 50000) + "a = 1\n", ".toml:2: nested more than 8 levels deep"},
      {{"design"}, "# deep\n\n[" + repeated("a.", 50000) + "a]\n", ".toml:3: nested more than 8 levels deep"},
      {{"design"}, "B = " + repeated("[", 50000) + "\n", ".toml:1: nested more than 8 levels deep"},
      {{"design"}, "B = " + repeated("{a=", 50000) + "\n", ".toml:1: nested more than 8 levels deep"},
      // One or two quotes more close a multi-line text; what follows is still counted.
      {{"design"}, "a = [ \"\"\"x\"\"\"\", {" + repeated("b.", 50000) + "b = 1} ]\n", ".toml:1: nested more than 8 levels deep"},
      {{"design"}, "a = [ '''x''''', {" + repeated("b.", 50000) + "b = 1} ]\n", ".toml:1: nested more than 8 levels deep"},
      {{"design"}, "a = \"\"\"x\ny\"\"\"\"\"\n" + repeated("b.", 50000) + "b = 1\n", ".toml:3: nested more than 8 levels deep"},
      {{"design"}, "B = = 3\n" + repeated("a.", 50000) + "a = 1\n", ".toml:1: not a TOML design file"},
      {{"design"}, "[wing]\nB = 3\n", ".toml:1: wing: unknown name"},
      {{"design", "/nonexistent/x.toml"}, "", "/nonexistent/x.toml: cannot read the design file"},
      {{"study"}, "", "accepted: at least one --vary"},
      {{"study", "--vary", "B=30:40"}, "", "--vary B=30:40: the range is empty or incomplete; accepted: B=FROM:TO:STEP"},
      {{"study", "--vary", "B=:40:1"}, "", "the range is empty or incomplete"},
      {{"study", "--vary", "B=40:30:1"}, "", "--vary B=40:30:1: the range runs backwards"},
      {{"study", "--vary", "B=30:40:-1"}, "", "the range runs backwards"},
      {{"study", "--vary", "B=30:40:0"}, "", "--vary B=30:40:0: the step is zero"},
      {{"study", "--vary", "B=0:1:0.0000001"}, "", "the range has more than 1000000 points"},
      {{"study", "--vary", "B=1:1000:1", "--vary", "W=1:2000:1"}, "", "the study has more than 1000000 designs"},
      {{"study", "--vary", "B=3x:40:1"}, "", "\"3x\" is not a number"},
      {{"study", "--vary", "kind=1:2:1"}, "", "kind: not a parameter that can vary"},
      {{"study", "--vary", "BHP=30:40:1"}, "", "BHP: a glider takes the glider values"},
      {{"study", "--vary", "B=30:40:1", "--vary", "B=1:2:1"}, "", "B is varied twice"},
      {{"study", "--vary", "B=30:40:1", "--columns", "S,Area"}, "", "--columns S,Area: Area: unknown column"},
      {{"plot", "--vary", "B=30:40:1"}, "", "plot: accepted: exactly one of --out"},
      {{"plot", "--out", "chart.gif"}, "", "--out chart.gif: not an image file name"},
      {{"plot", "--out", "c.png", "--size", "10x10"}, "", "--size 10x10: accepted: WIDTHxHEIGHT in pixels, whole numbers from 320x240 to 10000x10000 (default 800x600)"},
      {{"plot", "--out", "c.png", "--size", "319x240"}, "", "--size 319x240: accepted:"},
      {{"plot", "--terminal", "--size", "640x480"}, "", "--size 640x480: an image's size, and --terminal draws in the terminal"},
      {{"plot", "--terminal", "--columns", "V"}, "", "V: not a column of the table"},
  };
  for (const BadInput& c : cases) {
    TempDir dir;
    std::vector<std::string> args = c.args;
    if (!c.file.empty()) args.insert(args.begin() + 1, dir.file("bad.toml", c.file));
    SCOPED_TRACE(args.back());
    const CommandRun run = runCommand(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.io.out, "");
    EXPECT_NE(run.io.err.find(c.message), std::string::npos) << run.io.err;
    EXPECT_EQ(std::count(run.io.err.begin(), run.io.err.end(), '\n'), 1) << run.io.err;
    EXPECT_TRUE(run.io.err.starts_with("korvane " + c.args[0] + ": ")) << run.io.err;
    EXPECT_EQ(dir.names(), std::vector<std::string>{c.file.empty() ? std::vector<std::string>{} : std::vector<std::string>{"bad.toml"}});
  }
}

// Every row of the command table is dispatched with its own help; a name that is none
// is refused with the list, and the nearest row's name when one is near.
TEST(CommandTable, EveryRowRunsWithItsHelpAndAMisspeltNameIsSuggested) {
  for (const CommandRow& c : commandRows()) {
    SCOPED_TRACE(c.name);
    const CommandRun run = runCommand({std::string(c.name), "--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.io.out.starts_with(std::string(c.summary))) << run.io.out;
    EXPECT_NE(run.io.out.find("Example:\n  " + std::string(c.example)), std::string::npos);
    EXPECT_EQ(run.io.out.find("--format") != std::string::npos, (c.options & kTakesFormat) != 0);
  }
  EXPECT_EQ(commandNames("|"), "design|study|plot|quantities|solve|size");
  for (const auto& [given, err] : std::vector<std::pair<std::string, std::string>>{
           {"desgn", "korvane: did you mean design? accepted commands: design, study, plot, quantities, solve, size\n"},
           {"Plot", "korvane: did you mean plot? accepted commands: design, study, plot, quantities, solve, size\n"},
           {"zebra", "korvane: accepted commands: design, study, plot, quantities, solve, size\n"}}) {
    const CommandRun run = runCommand({given});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.io.err, err);
  }
}

TEST(Options, KindIsGliderOrPoweredOrTheirFirstLetterInAnyCase) {
  for (const auto& [given, kind] : std::vector<std::pair<std::string, std::string>>{
           {"glider", "glider"}, {"G", "glider"}, {"Glider", "glider"}, {"p", "powered"}, {"POWERED", "powered"}}) {
    SCOPED_TRACE(given);
    EXPECT_EQ(jsonOf(runCommand({"design", "--kind", given, "--format", "json"}))["kind"], kind);
    EXPECT_EQ(jsonOf(runCommand({"design", "--set", "kind=" + given, "--format", "json"}))["kind"], kind);
  }
}

TEST(Study, TheLimitOfDesignsIsExact) {
  StudyEnvironment env;
  env.maxStudyPoints = 12;
  EXPECT_EQ(runCommand({"study", "--vary", "B=1:12:1"}, env).status, 0);
  EXPECT_EQ(runCommand({"study", "--vary", "B=1:13:1"}, env).status, 2);
  EXPECT_EQ(runCommand({"study", "--vary", "B=40:40.11:0.01"}, env).status, 0);
  EXPECT_EQ(runCommand({"study", "--vary", "B=40:40.12:0.01"}, env).status, 2);
  EXPECT_EQ(runCommand({"study", "--vary", "B=1:3:1", "--vary", "W=1:4:1"}, env).status, 0);
  EXPECT_EQ(runCommand({"study", "--vary", "B=1:3:1", "--vary", "W=1:5:1"}, env).status, 2);
}

// ---- failing designs

TEST(FailingDesign, NamesTheFailureAndTheQuantityWithStatusOneAndNoOutput) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"design", "--set", "CLmaxf=-1.9"}, "the design fails: Illegal function call computing Vso (stall speed with flaps)"},
      {{"design", "--set", "Vmax=0"}, "the design fails: Division by zero computing Ad (drag area)"},
      {{"design", "--table", "--set", "ALT=150000"},
       "the design fails: Illegal function call computing Sigma (air density ratio at the altitude)"},
      {{"plot", "--terminal", "--set", "ALT=150000"},
       "the design fails: Illegal function call computing Sigma (air density ratio at the altitude)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    std::vector<std::string> args = c.args;
    if (c.args[0] == "design") args.insert(args.end(), {"--out", (dir.path / "out.json").string()});
    const CommandRun run = runCommand(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.io.out, "");
    EXPECT_EQ(run.io.err, "korvane " + c.args[0] + ": " + c.message + "\n");
    EXPECT_TRUE(dir.names().empty());
  }
  // The table is not computed without --table, so the altitude does not fail then.
  EXPECT_EQ(runCommand({"design", "--set", "ALT=150000"}).status, 0);
}

TEST(Study, AFailingDesignIsARowNamingItsFailure) {
  const CommandRun run = runCommand({"study", "--vary", "CLmaxf=-1:1:1", "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.io.err;
  const nlohmann::json rows = jsonOf(run)["rows"];
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["failure"], "Illegal function call computing Vso (stall speed with flaps)");
  EXPECT_TRUE(rows[0]["S"].is_null());
  EXPECT_EQ(rows[1]["failure"], "Division by zero computing Vso (stall speed with flaps)");
  EXPECT_TRUE(rows[2]["failure"].is_null());
  EXPECT_TRUE(rows[2]["S"].is_number());
}

TEST(Study, OneRowPerCombinationInOrderWithTheDefaultColumns) {
  const CommandRun run = runCommand({"study", "--kind", "powered", "--vary", "B=30:40:5", "--vary", "W=600:700:100"});
  ASSERT_EQ(run.status, 0) << run.io.err;
  const std::vector<std::string> expected = {
      "B (FT),W (LB),S (FT2),W/S (LB/FT2),AR,estimate.LDmax,estimate.V_LDmax (MPH),estimate.sink_min (ft/min),"
      "estimate.V_sink_min (MPH),estimate.RC_max (ft/min),estimate.V_y (MPH),estimate.V_max (MPH),"
      "estimate.ceiling (FT),failure"};
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(run.io.out);
  while (std::getline(in, line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], expected[0]);
  const char* starts[] = {"30,600,", "30,700,", "35,600,", "35,700,", "40,600,", "40,700,"};
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(lines[i + 1].starts_with(starts[i])) << lines[i + 1];
  // A row is the design the design command gives.
  const nlohmann::json one = jsonOf(runCommand({"design", "--kind", "powered", "--set", "B=35", "--set", "W=700",
                                                "--format", "json"}));
  const std::string s = one["outputs"]["S"]["value"].dump();
  EXPECT_TRUE(lines[4].starts_with("35,700," + s + ",")) << lines[4] << " " << s;
}

TEST(Study, ChosenColumnsAndAFractionalStepReachesItsEnd) {
  const CommandRun run = runCommand({"study", "--vary", "E=0.7:1:0.1", "--columns", "E,LDmax,V@LDcmax"});
  ASSERT_EQ(run.status, 0) << run.io.err;
  EXPECT_EQ(std::count(run.io.out.begin(), run.io.out.end(), '\n'), 5);  // 0.7 0.8 0.9 1.0
  EXPECT_TRUE(run.io.out.starts_with("E,LDmax,V@LDcmax (MPH),failure\n0.7,"));
  EXPECT_NE(run.io.out.find("\n1,"), std::string::npos);
}

// ---- units

TEST(Units, SiValuesGoInAndComeOutAsGiven) {
  const nlohmann::json us = jsonOf(runCommand({"design", "--format", "json", "--set", "B=41.5"}));
  const nlohmann::json si = jsonOf(runCommand({"design", "--format", "json", "--units", "si", "--set", "B=12.6492",
                                               "--set", "W=317.514659", "--set", "Vs1=64.37376"}));
  EXPECT_EQ(si["units"], "si");
  EXPECT_EQ(si["inputs"]["B"]["unit"], "m");
  EXPECT_EQ(si["inputs"]["B"]["value"].dump(), "12.6492");
  EXPECT_EQ(si["inputs"]["W"]["unit"], "kg");
  EXPECT_EQ(si["inputs"]["Vs1"]["unit"], "km/h");
  EXPECT_EQ(si["outputs"]["RSmin"]["unit"], "m/s");
  EXPECT_EQ(si["outputs"]["S"]["unit"], "m2");
  // The same design as the US defaults, so the same wing area, converted.
  EXPECT_NEAR(si["outputs"]["S"]["value"].get<double>(), us["outputs"]["S"]["value"].get<double>() * 0.09290304, 1e-3);
  EXPECT_NEAR(si["outputs"]["LDmax"]["value"].get<double>(), us["outputs"]["LDmax"]["value"].get<double>(), 1e-3);
}

// The value a format shows for a symbol: the JSON's number as written, the CSV's cell
// under its heading, the text's figure on its line.
std::string shownIn(const std::string& output, const std::string& format, const std::string& symbol) {
  std::istringstream in(output);
  std::string line;
  if (format == "json") {
    const nlohmann::json j = nlohmann::json::parse(output);
    for (const char* group : {"inputs", "outputs"})
      if (j[group].contains(symbol)) return j[group][symbol]["value"].dump();
    return "?";
  }
  if (format == "csv") {
    std::getline(in, line);
    const std::vector<std::string> heads = splitList(line);
    std::string row;
    std::getline(in, row);
    const std::vector<std::string> cells = splitList(row);
    for (std::size_t i = 0; i < heads.size(); ++i)
      if (heads[i] == symbol || heads[i].starts_with(symbol + " (")) return cells[i];
    return "?";
  }
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first, value;
    if (words >> first >> value && first == symbol) return value;
  }
  return "?";
}

TEST(Units, AValueGivenIsShownAsGivenInEveryFormatAndReadsBack) {
  struct Case {
    std::vector<std::string> sets;
    std::string symbol;
    std::string text;  // as the text and CSV show it; the JSON's number reads the same
  };
  const std::vector<Case> cases = {
      {{"B=13"}, "B", "13"},
      {{"B=11"}, "B", "11"},
      {{"W=317.5"}, "W", "317.5"},
      {{"Vs1=70.1"}, "Vs1", "70.1"},
      {{"Dp=1650", "kind=powered"}, "Dp", "1650"},
      {{"ALT=3000"}, "ALT", "3000"},
      // The largest float in the model's units, as it is written.
      {{"CLmax=3.4028235e+38"}, "CLmax", "3.4028235e+38"},
  };
  for (const Case& c : cases) {
    for (const std::string format : {"text", "csv", "json"}) {
      SCOPED_TRACE(c.sets[0] + " " + format);
      std::vector<std::string> args = {"design", "--units", "si", "--format", format};
      for (const std::string& set : c.sets) args.insert(args.end(), {"--set", set});
      const CommandRun run = runCommand(args);
      ASSERT_NE(run.status, 2) << run.io.err;
      if (run.status != 0) continue;  // the design fails, but its value was read
      const std::string shown = shownIn(run.io.out, format, c.symbol);
      if (format == "json") {
        EXPECT_EQ(nlohmann::json::parse(shown).get<double>(), std::stod(c.text));
      } else {
        EXPECT_EQ(shown, c.text);
      }
    }
  }
  // Every value a design shows in SI, given back, is the same design.
  const nlohmann::json first = jsonOf(runCommand({"design", "--units", "si", "--kind", "powered", "--format", "json"}));
  std::vector<std::string> again = {"design", "--units", "si", "--kind", "powered", "--format", "json"};
  for (const auto& [name, q] : first["inputs"].items()) again.insert(again.end(), {"--set", name + "=" + q["value"].dump()});
  EXPECT_EQ(jsonOf(runCommand(again)), first);
  // A varied value too, in every format.
  const CommandRun varied = runCommand({"study", "--units", "si", "--vary", "B=11:13:1", "--columns", "B"});
  EXPECT_EQ(varied.io.out, "B (m),failure\n11,\n12,\n13,\n");
  const nlohmann::json rows = jsonOf(runCommand({"study", "--units", "si", "--vary", "B=11:13:1", "--format", "json"}))["rows"];
  EXPECT_EQ(rows[2]["B"].dump(), "13.0");
}

TEST(Units, AValuePastTheFloatRangeInSiIsWrittenNotLeftOut) {
  const nlohmann::json j =
      jsonOf(runCommand({"design", "--units", "si", "--set", "CLmax=2.8e37", "--format", "json"}));
  ASSERT_TRUE(j["outputs"]["W/S"]["value"].is_number()) << j["outputs"]["W/S"];
  EXPECT_GT(j["outputs"]["W/S"]["value"].get<double>(), 3.4028235e+38);
  const CommandRun csv = runCommand({"design", "--units", "si", "--set", "CLmax=2.8e37", "--format", "csv"});
  EXPECT_NE(shownIn(csv.io.out, "csv", "W/S"), "");
}

TEST(Units, ADesignFileSaysItsOwnUnits) {
  TempDir dir;
  const std::string file = dir.file("si.toml", "units = \"si\"\nkind = \"powered\"\nB = 12.5\nDp = 762\n");
  const nlohmann::json j = jsonOf(runCommand({"design", file, "--format", "json"}));
  EXPECT_EQ(j["units"], "si");
  EXPECT_EQ(j["kind"], "powered");
  EXPECT_EQ(j["inputs"]["B"]["value"].dump(), "12.5");
  EXPECT_EQ(j["inputs"]["Dp"]["value"].dump(), "762.0");
  // Read in its units, shown in those of the command line.
  const nlohmann::json us = jsonOf(runCommand({"design", file, "--units", "us", "--format", "json"}));
  EXPECT_NEAR(us["inputs"]["Dp"]["value"].get<double>(), 30.0, 1e-4);
}

TEST(DesignFile, SetOverridesTheFileAndAGliderGetsItsPropulsionValues) {
  TempDir dir;
  const std::string file = dir.file("d.toml", "# a motor glider\nkind = \"powered\"\nB = 45\nW = 750 # LB\nBHP = 40\n");
  const nlohmann::json j = jsonOf(runCommand({"design", file, "--set", "W=800", "--format", "json"}));
  EXPECT_EQ(j["inputs"]["B"]["value"], 45.0);
  EXPECT_EQ(j["inputs"]["W"]["value"], 800.0);
  EXPECT_EQ(j["inputs"]["BHP"]["value"], 40.0);
  const nlohmann::json g = jsonOf(runCommand({"design", file, "--kind", "glider", "--table", "--format", "json"}));
  EXPECT_FALSE(g["inputs"].contains("BHP"));
  EXPECT_FALSE(g["outputs"].contains("RCstar"));
  EXPECT_EQ(g["table"]["columns"].back()["name"], "estimate.LD");
}

// ---- the consistent climb table

struct LightAircraft {
  const char* name;
  std::vector<std::string> sets;
  float Vmax;
};

TEST(ConsistentTable, ALightAircraftsClimbRunsOutJustBelowItsTopSpeed) {
  const std::vector<std::string> common = {"Vs1=50", "CLmax=1.5", "CLmaxf=2", "B=33", "E=0.75", "RPM=2700",
                                           "Wu=550", "ALT=1000"};
  const LightAircraft cases[] = {
      {"100 HP", {"BHP=100", "W=1500", "Vmax=120", "Dp=68"}, 120},
      {"110 HP", {"BHP=110", "W=1600", "Vmax=130", "Dp=70"}, 130},
      {"120 HP", {"BHP=120", "W=1700", "Vmax=140", "Dp=72"}, 140},
  };
  for (const LightAircraft& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"design", "--kind", "powered", "--table", "--format", "json"};
    for (const std::vector<std::string>* list : {&common, &c.sets})
      for (const std::string& s : *list) args.insert(args.end(), {"--set", s});
    const nlohmann::json j = jsonOf(runCommand(args));
    const nlohmann::json& f = j["table"]["figures"];
    const double zero = f["V@RCc0"]["value"].get<double>();
    // Power available meets power required a little below Vmax: the drag area is sized
    // for 0.8 x BHP at Vmax, and the induced drag and an efficiency below 0.8 there take
    // the rest.
    EXPECT_GT(zero, 0.95 * c.Vmax);
    EXPECT_LT(zero, c.Vmax);
    // The calculator's table, whose sink is in ft/s, runs on to several hundred MPH.
    EXPECT_GT(f["Vlast"]["value"].get<double>(), 3.5 * c.Vmax);
    EXPECT_GT(f["RCcmax"]["value"].get<double>(), 500.0);
  }
}

// The calculator's sink (held in ft/s) is shown in the one unit of a rate: it is the
// consistent sink, and the consistent climb subtracts it.
TEST(ConsistentTable, TheCalculatorsSinkIsShownInTheUnitOfEveryRateAndTheClimbSubtractsIt) {
  const nlohmann::json j = jsonOf(runCommand({"design", "--kind", "powered", "--table", "--format", "json"}));
  const nlohmann::json& t = j["table"];
  std::vector<std::string> names;
  for (const auto& c : t["columns"]) names.push_back(c["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"row", "V", "RC", "Eta", "Sink", "Re", "Sinkc", "RCc", "estimate.RC",
                                             "estimate.Eta"}));
  EXPECT_EQ(t["columns"][4]["unit"], "ft/min");
  EXPECT_EQ(t["columns"][6]["unit"], "ft/min");
  const double RCstar = j["outputs"]["RCstar"]["value"].get<double>();
  for (const auto& row : t["rows"]) {
    if (row[0] == 2) continue;  // the repeated first row: the consistent columns are blank
    EXPECT_NEAR(row[6].get<double>(), row[4].get<double>(), 1e-4 * row[6].get<double>());
    EXPECT_NEAR(row[7].get<double>(), RCstar * row[3].get<double>() - row[6].get<double>(), 1e-2);
  }
}

TEST(ConsistentTable, AGlidersPolarPeaksAtTheModelsLiftToDragRatio) {
  // The default glider's best glide lies between its 60 and 70 MPH rows, at 3^(1/4) x
  // Vmins, and its least sink at Vmins itself, between the rows of 40 and 50 MPH.
  const nlohmann::json j = jsonOf(runCommand({"design", "--table", "--format", "json"}));
  const nlohmann::json& f = j["table"]["figures"];
  const float Vmins = j["outputs"]["Vmins"]["value"].get<float>();
  EXPECT_NEAR(f["LDcmax"]["value"].get<double>(), j["outputs"]["LDmax"]["value"].get<double>(), 0.05);
  EXPECT_EQ(f["V@LDcmax"]["value"].get<float>(), static_cast<float>(Vmins * std::pow(3.0L, 0.25L)));
  EXPECT_FALSE(f.contains("V@RCc0"));
  EXPECT_EQ(f["V@Sinkcmin"]["value"].get<float>(), Vmins);
  EXPECT_NEAR(f["Sinkcmin"]["value"].get<double>(), j["outputs"]["RSmin"]["value"].get<double>(),
              1e-6 * f["Sinkcmin"]["value"].get<double>());  // both in ft/min
}

TEST(ConsistentTable, ItsFailureLeavesTheCalculatorsTableAsTheDialogueShowsIt) {
  // A glider so light that its sink rate underflows to zero: the calculator's table is
  // printed, the glide ratio divides by zero.
  const std::vector<std::string> sets = {"Vs1=2.37003546e+09", "CLmax=4.76894478e-16", "CLmaxf=7.28397033e+15",
                                         "W=2.1226633e-15", "Wu=8.853912e-05", "B=17821.9355", "E=4.86188358e+12",
                                         "Vmax=7.76991595e+14", "ALT=0.0182299092"};
  std::vector<std::string> args = {"design", "--table", "--format", "json"};
  for (const std::string& s : sets) args.insert(args.end(), {"--set", s});
  const CommandRun run = runCommand(args);
  ASSERT_EQ(run.status, 0) << run.io.err;
  const nlohmann::json t = jsonOf(run)["table"];
  EXPECT_EQ(t["consistent_failure"], "Division by zero computing LDc (glide ratio)");
  ASSERT_FALSE(t["rows"].empty());
  for (const auto& row : t["rows"]) {
    EXPECT_TRUE(row[1].is_number());
    EXPECT_TRUE(row[5].is_null());  // Sinkc
    EXPECT_TRUE(row[6].is_null());  // LDc
  }
  EXPECT_TRUE(t["figures"]["LDcmax"]["value"].is_null());
  std::vector<std::string> plot = {"plot", "--terminal"};
  for (const std::string& s : sets) plot.insert(plot.end(), {"--set", s});
  const CommandRun chart = runCommand(plot);
  EXPECT_EQ(chart.status, 1);
  EXPECT_NE(chart.io.err.find("consistent table fails: Division by zero computing LDc"), std::string::npos);
}

// ---- --out

TEST(OutFile, WrittenWholeBesideNothingElseAndOnlyOnSuccess) {
  TempDir dir;
  const std::string target = (dir.path / "study.csv").string();
  const std::vector<std::string> args = {"study", "--vary", "B=30:40:1"};
  const CommandRun toStdout = runCommand(args);
  std::vector<std::string> withOut = args;
  withOut.insert(withOut.end(), {"--out", target});
  const CommandRun toFile = runCommand(withOut);
  EXPECT_EQ(toFile.status, 0);
  EXPECT_EQ(toFile.io.out, "");
  EXPECT_EQ(readText(target), toStdout.io.out);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"study.csv"});
  // A bad command line leaves the earlier file as it was.
  withOut.insert(withOut.end(), {"--columns", "Nope"});
  EXPECT_EQ(runCommand(withOut).status, 2);
  EXPECT_EQ(readText(target), toStdout.io.out);
  // A folder that does not exist: one line, status 1, nothing left behind.
  const std::string missingPath = (dir.path / "no" / "x.txt").string();
  const CommandRun missing = runCommand({"design", "--out", missingPath});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.io.err, "korvane design: cannot write the output: " + missingPath + ": No such file or directory\n");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"study.csv"});
}

// ---- charts' data

TEST(PlotData, APoweredDesignsConsistentCurvesOnePointPerRowToPastTheZeroClimb) {
  InputParameters in = defaultParameters;
  in.glider = 0.0f;
  in.Vs1 = 50;
  in.W = 1600;
  in.B = 33;
  in.E = 0.75f;
  in.Vmax = 130;
  in.BHP = 110;
  in.Dp = 70;
  in.RPM = 2700;
  const DesignResult r = evaluateDesign(in, true);
  const Chart c = designChart(r, {}, UnitSystem::Us);
  ASSERT_EQ(c.series.size(), 2u);  // no estimate computed: the calculator's climb and efficiency
  // The climb runs out at about 125 MPH: the rows from 50 to 150, a quarter beyond it
  // (50 once, though the table has it twice).
  const float zero = *r.figures.VatRCc0;
  std::size_t rows = 0;  // the charted airspeeds
  std::size_t last = 0;  // the last table row charted
  for (std::size_t i = 0; i < r.rows.size() && r.rows[i].V <= 1.25f * zero; ++i) {
    if (i == 0 || r.rows[i].V != r.rows[i - 1].V) ++rows;
    last = i;
  }
  for (const ChartSeries& s : c.series) {
    EXPECT_EQ(s.x.size(), rows);
    EXPECT_EQ(s.y.size(), rows);
  }
  EXPECT_LT(rows, r.rows.size());
  EXPECT_EQ(c.series[0].y.back(), r.rows[last].RCc);
  EXPECT_LT(c.series[0].y.back(), 0.0);
  // The calculator's columns on request: over the same useful airspeeds (its climb rate
  // runs out only at several hundred MPH).
  EXPECT_EQ(designChart(r, {findTableColumn("RC")}, UnitSystem::Us).series[0].x, c.series[0].x);
  EXPECT_EQ(c.series[0].name, "Rate of climb, calculator's (ft/min)");
  EXPECT_TRUE(c.series[1].rightAxis);
  EXPECT_EQ(c.y2Label, "Propeller efficiency, calculator's");
  EXPECT_EQ(c.xLabel, "Airspeed (MPH)");
  EXPECT_EQ(c.title.find("consistent"), std::string::npos);
  // The best climb and where the climb runs out, in one precision.
  ASSERT_EQ(c.marks.size(), 2u);
  EXPECT_TRUE(c.marks[0].label.starts_with("Calculator's best climb: ")) << c.marks[0].label;
  EXPECT_GE(c.marks[0].y, *std::max_element(c.series[0].y.begin(), c.series[0].y.end()));
  EXPECT_EQ(c.marks[0].x, *r.figures.VatRCcmax);
  EXPECT_EQ(c.marks[1].y, 0.0);
  EXPECT_EQ(c.marks[1].x, *r.figures.VatRCc0);
  const std::regex kValue(R"re([0-9]+(\.[0-9]+)?)re");
  for (const ChartMark& m : c.marks) {
    for (std::sregex_iterator it(m.label.begin(), m.label.end(), kValue), end; it != end; ++it) {
      std::string digits = it->str();
      digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
      digits.erase(0, digits.find_first_not_of('0'));
      EXPECT_EQ(digits.size(), static_cast<std::size_t>(kMarkDigits)) << m.label;
    }
  }
}

TEST(PlotData, AGlidersChartIsItsPolarWithBestGlideAndMinimumSinkMarked) {
  InputParameters in = defaultParameters;
  in.glider = 1.0f;
  in.BHP = 1.0f;
  in.RPM = 1.0f;
  in.Dp = 0.01f;
  const DesignResult r = evaluateDesign(in, true);
  const Chart c = designChart(r, {}, UnitSystem::Si);
  EXPECT_NE(c.title.find("speed polar"), std::string::npos);
  ASSERT_EQ(c.series.size(), 2u);
  EXPECT_EQ(c.series[0].name, "Sink rate, calculator's (m/s)");
  EXPECT_EQ(c.series[1].name, "Glide ratio, calculator's");
  ASSERT_EQ(c.marks.size(), 2u);
  // The marks are the optima of the curves, at or beyond their best table rows.
  EXPECT_TRUE(c.marks[0].label.starts_with("Calculator's best glide"));
  EXPECT_EQ(c.marks[0].y, *r.figures.LDcmax);
  EXPECT_GE(c.marks[0].y, *std::max_element(c.series[1].y.begin(), c.series[1].y.end()));
  EXPECT_TRUE(c.marks[1].label.starts_with("Calculator's minimum sink"));
  EXPECT_LE(c.marks[1].y, *std::min_element(c.series[0].y.begin(), c.series[0].y.end()));
  // The calculator's columns on request.
  const Chart calc = designChart(r, {findTableColumn("RC"), findTableColumn("Sink")}, UnitSystem::Us);
  EXPECT_EQ(calc.series[1].name, "Sink rate (calculator's table) (ft/min)");
  EXPECT_TRUE(calc.marks.empty());
}

TEST(PlotData, EachUnitHasItsAxisAndItsLabel) {
  InputParameters in = defaultParameters;
  in.glider = 0.0f;
  const DesignResult r = evaluateDesign(in, true);
  // Every rate is in one unit in each system, whichever column holds it: one axis.
  for (const UnitSystem u : {UnitSystem::Us, UnitSystem::Si}) {
    const Chart c = designChart(r, {findTableColumn("RC"), findTableColumn("Sink")}, u);
    EXPECT_FALSE(c.series[1].rightAxis);
    EXPECT_EQ(c.yLabel, u == UnitSystem::Us ? "Rate of climb (calculator's table), Sink rate (calculator's table) (ft/min)"
                                            : "Rate of climb (calculator's table), Sink rate (calculator's table) (m/s)");
    EXPECT_EQ(c.y2Label, "");
  }
  // Two efficiencies share theirs; the Reynolds number has its own.
  const EstimateOptions options;
  const DesignResult withEstimate = evaluateDesign(in, true, &options);
  const Chart eta = designChart(withEstimate, {findTableColumn("Eta"), findTableColumn("estimate.Eta"), findTableColumn("Re")},
                                UnitSystem::Us);
  EXPECT_FALSE(eta.series[1].rightAxis);
  EXPECT_TRUE(eta.series[2].rightAxis);
  EXPECT_EQ(eta.yLabel, "Propeller efficiency, calculator's, Propeller efficiency, estimate");
  EXPECT_EQ(eta.y2Label, "Reynolds number");
}

TEST(PlotData, AStudyIsOneCurvePerValueOfTheSecondParameter) {
  StudyEnvironment env;
  CommandIo io;
  // Through the terminal stand-in: the chart's title and its curves.
  ASSERT_EQ(runCommand({"plot", "--vary", "B=30:40:2", "--vary", "W=600:800:100", "--terminal"}, io, env), 0)
      << io.err;
  // The default column is the estimate's, and depends on both.
  EXPECT_TRUE(io.out.starts_with("estimate.LDmax (the estimate's best glide ratio) against B, one curve for each W"))
      << io.out;
}

}  // namespace
}  // namespace korvane
