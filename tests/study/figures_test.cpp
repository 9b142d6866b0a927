// What the study commands' columns say: only what the design's kind has, the optima of
// the consistent curves where they are (not on the table's rows), the table's rows with
// their place and their end, and the same bytes however many threads compute them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "model/consistent.h"
#include "model/design.h"
#include "design/evaluate.h"
#include "study_support.h"

namespace korvane {
namespace {

using test::CommandRun;
using test::jsonOf;
using test::runCommand;

// A design file in a folder of its own, removed with it.
struct TempFile {
  std::string dir;
  std::string path;
  TempFile(const std::string& name, const std::string& text) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "korvane-figures-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    path = dir + "/" + name;
    std::ofstream(path) << text;
  }
  ~TempFile() { std::filesystem::remove_all(dir); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
};

std::string examplePath() { return std::string(KORVANE_SOURCE_DIR) + "/examples/motor_glider.toml"; }

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> list;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) list.push_back(line);
  return list;
}

// ---- a column the design's kind does not have

TEST(KindColumns, AColumnTheKindLacksIsRefusedNamingTheColumnAndTheKind) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string glider = " is a powered aircraft's; this design is a glider";
  const std::vector<Case> cases = {
      {{"study", "--vary", "B=30:40:1", "--columns", "S,RCcmax"}, "--columns S,RCcmax: RCcmax" + glider},
      {{"study", "--kind", "powered", "--vary", "B=30:40:1", "--columns", "LDcmax"},
       "LDcmax is a glider's; this design is a powered aircraft"},
      {{"plot", "--terminal", "--columns", "RCc"}, "RCc" + glider},
      {{"plot", "--terminal", "--columns", "Sinkc,Eta"}, "Eta" + glider},
      {{"plot", "--terminal", "--kind", "powered", "--columns", "LDc"}, "LDc is a glider's"},
      {{"plot", "--terminal", "--vary", "B=30:40:1", "--columns", "V@RCc0"}, "V@RCc0" + glider},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const CommandRun run = runCommand(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.io.out, "");
    EXPECT_NE(run.io.err.find(c.message), std::string::npos) << run.io.err;
  }
  // A glider's stand-in propulsion figures are none of its own.
  for (const char* name : {"BHP", "Dp", "RPM", "RCstar", "Ts", "MP", "Vprop"}) {
    SCOPED_TRACE(name);
    const CommandRun run = runCommand({"study", "--vary", "B=30:40:1", "--columns", name});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.io.err.find(std::string(name) + glider), std::string::npos) << run.io.err;
  }
  // What the kind has is drawn and written as before.
  EXPECT_EQ(runCommand({"plot", "--terminal", "--kind", "powered", "--columns", "RCc,Eta"}).status, 0);
  EXPECT_EQ(runCommand({"study", "--kind", "powered", "--vary", "B=30:40:1", "--columns", "BHP,RCcmax"}).status, 0);
}

TEST(KindColumns, AGlidersEngineFiguresGivenAreSaidNotToBeUsed) {
  TempFile file("d.toml", "kind = \"glider\"\nB = 45\nBHP = 40\n");
  const CommandRun run = runCommand({"design", file.path, "--set", "Dp=30", "--format", "json"});
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.io.err,
            "korvane design: a glider takes the glider values of BHP, Dp and RPM and no prop; not used: " +
                file.path + ":3: BHP, --set Dp=30\n");
  // The design is the glider's, as without them.
  EXPECT_EQ(run.io.out, runCommand({"design", file.path, "--format", "json"}).io.out);
  for (const std::string command : {"study", "plot"}) {
    std::vector<std::string> args = {command, "--set", "RPM=2700", "--vary", "B=30:40:5"};
    if (command == "plot") args.push_back("--terminal");
    const CommandRun r = runCommand(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(
        r.io.err,
        "korvane " + command +
            ": a glider takes the glider values of BHP, Dp and RPM and no prop; not used: --set RPM=2700\n");
  }
  // A glider's estimate has no propeller; its construction and gear it uses.
  EXPECT_EQ(runCommand({"design", "--set", "prop=constant-speed", "--set", "gear=retractable", "--set",
                        "construction=metal"})
                .io.err,
            "korvane design: a glider takes the glider values of BHP, Dp and RPM and no prop; not used: "
            "--set prop=constant-speed\n");
  // A design that fails says only that.
  EXPECT_EQ(runCommand({"design", file.path, "--set", "CLmaxf=-1"}).io.err,
            "korvane design: the design fails: Illegal function call computing Vso (stall speed with flaps)\n");
  // A powered design uses them: nothing to say of them.
  EXPECT_EQ(runCommand({"design", file.path, "--kind", "powered"}).io.err.find("not used"), std::string::npos);
}

// ---- default columns

TEST(DefaultColumns, APoweredStudyLeadsWithTheEstimate) {
  const CommandRun run = runCommand({"study", examplePath(), "--vary", "B=48:50:1"});
  ASSERT_EQ(run.status, 0);
  const std::string header = lines(run.io.out)[0];
  EXPECT_NE(header.find("estimate.RC_max (ft/min),estimate.V_y (MPH),estimate.V_max (MPH)"), std::string::npos)
      << header;
  EXPECT_EQ(header.find("RCmax"), std::string::npos) << header;
  EXPECT_EQ(header.find("RCcmax"), std::string::npos) << header;
  // The calculator's own stay available by name.
  EXPECT_EQ(runCommand({"study", examplePath(), "--vary", "B=48:50:1", "--columns", "RCmax,V@RCmax,RCcmax"}).status, 0);
}

TEST(DefaultColumns, AStudysChartDrawsAColumnThatDependsOnBothParameters) {
  struct Case {
    std::vector<std::string> args;
    std::string column;
  };
  const std::vector<Case> cases = {
      {{"--kind", "powered", "--vary", "B=30:40:5", "--vary", "W=1200:1400:100"}, "estimate.RC_max (the"},
      // The estimate reads no E: none of its figures depends on it, and the first is drawn.
      {{"--kind", "powered", "--vary", "E=0.7:0.9:0.1", "--vary", "B=30:40:5"}, "estimate.RC_max (the"},
      {{"--vary", "B=30:40:5", "--vary", "W=600:800:100"}, "estimate.LDmax (the"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    std::vector<std::string> args = {"plot", "--terminal", "--jobs", "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CommandRun run = runCommand(args);
    ASSERT_EQ(run.status, 0) << run.io.err;
    EXPECT_NE(run.io.out.find(c.column), std::string::npos) << run.io.out.substr(0, 200);
  }
}

// ---- the optima of the consistent curves

InputParameters exampleDesign() {
  InputParameters in = defaultParameters;
  in.glider = 0.0f;
  in.Vs1 = 42;
  in.W = 1300;
  in.B = 50;
  in.Vmax = 105;
  in.BHP = 60;
  return in;
}

TEST(Optima, ThePoweredClimbsBestAndItsZeroAreOnTheCurveNotOnTheRows) {
  for (float B : {33.0f, 41.5f, 50.0f, 57.3f}) {
    SCOPED_TRACE(B);
    InputParameters in = exampleDesign();
    in.B = B;
    const DesignResult r = evaluateDesign(in, true);
    ASSERT_FALSE(r.failure || r.consistentFailure);
    const float best = *r.figures.RCcmax;
    const float V = *r.figures.VatRCcmax;
    EXPECT_NE(std::fmod(V, 10.0f), 0.0f) << V;
    for (const TableRow& row : r.rows) EXPECT_GE(best, row.RCc);
    // Nowhere near it climbs better, by more than the rounding of a float.
    for (float d : {1e-5f, 1e-4f, 1e-3f, 1e-2f, 0.1f})
      for (float at : {V - d * V, V + d * V}) EXPECT_LE(consistentRowAt(at, r.input, r.output).RC, best + 1e-4f * best);
    EXPECT_EQ(consistentRowAt(V, r.input, r.output).RC, best);
    // The climb runs out at the root of the curve: climbing just below it, not above.
    const float zero = *r.figures.VatRCc0;
    EXPECT_GT(consistentRowAt(zero * (1 - 1e-5f), r.input, r.output).RC, 0.0f);
    EXPECT_LT(consistentRowAt(zero * (1 + 1e-5f), r.input, r.output).RC, 0.0f);
  }
}

TEST(Optima, AGlidersBestGlideAndLeastSinkAreTheClosedForms) {
  InputParameters in = defaultParameters;
  in.glider = 1.0f;
  setGliderPropulsion(in);
  const DesignResult r = evaluateDesign(in, true);
  const float Vmins = r.output.Vmins;
  ASSERT_GT(Vmins, in.Vs1);  // inside the table's airspeeds
  EXPECT_EQ(*r.figures.VatSinkcmin, Vmins);
  EXPECT_EQ(*r.figures.Sinkcmin, consistentRowAt(Vmins, r.input, r.output).Sink);
  EXPECT_EQ(*r.figures.VatLDcmax, static_cast<float>(Vmins * std::pow(3.0L, 0.25L)));
  for (const TableRow& row : r.rows) {
    if (row.repeat) continue;
    EXPECT_LE(*r.figures.Sinkcmin, row.Sinkc);
    EXPECT_GE(*r.figures.LDcmax, row.LDc);
  }
  // Below the stall speed there is no polar: a slow minimum sink is the first row's.
  in.Vs1 = 60;
  const DesignResult slow = evaluateDesign(in, true);
  EXPECT_EQ(*slow.figures.VatSinkcmin, 60.0f);
  EXPECT_EQ(*slow.figures.Sinkcmin, slow.rows[0].Sinkc);
}

TEST(Optima, AFineStudyDrawsNoStaircase) {
  // Over a span range the speeds of the optima move a little with each step of B; on
  // the table's rows they stood still and then jumped by 10 MPH.
  struct Case {
    std::vector<std::string> args;
    std::string column;
  };
  const std::vector<Case> cases = {
      {{"study", "--vary", "B=30:60:1", "--columns", "V@LDcmax"}, "V@LDcmax"},
      {{"study", examplePath(), "--vary", "B=40:60:1", "--columns", "V@RCcmax"}, "V@RCcmax"},
      {{"study", examplePath(), "--vary", "B=40:60:1", "--columns", "V@RCc0"}, "V@RCc0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--format", "json"});
    const nlohmann::json rows = jsonOf(runCommand(args))["rows"];
    std::vector<double> speeds;
    for (const auto& row : rows) speeds.push_back(row[c.column].get<double>());
    EXPECT_EQ(std::set<double>(speeds.begin(), speeds.end()).size(), speeds.size());
    for (std::size_t i = 1; i < speeds.size(); ++i) EXPECT_LT(std::fabs(speeds[i] - speeds[i - 1]), 3.0) << i;
  }
}

// ---- the table's rows

TEST(TableRows, EachRowHasItsPlaceAndTheRepeatedFirstRowIsTheCalculatorsOnly) {
  struct Case {
    std::string Vs1;
    bool repeats;
  };
  for (const Case& c : {Case{"40", true}, Case{"45", false}}) {
    SCOPED_TRACE(c.Vs1);
    const nlohmann::json t = jsonOf(runCommand({"design", "--table", "--format", "json", "--set", "Vs1=" + c.Vs1}))["table"];
    EXPECT_EQ(t["columns"][0]["name"], "row");
    for (std::size_t i = 0; i < t["rows"].size(); ++i) EXPECT_EQ(t["rows"][i][0], i + 1);
    const nlohmann::json& second = t["rows"][1];
    EXPECT_EQ(second[1] == t["rows"][0][1], c.repeats);
    // Sinkc and LDc: the consistent curve has each airspeed once.
    EXPECT_EQ(second[5].is_null(), c.repeats);
    EXPECT_EQ(second[6].is_null(), c.repeats);
    EXPECT_FALSE(t["rows"][0][5].is_null());
  }
  const std::vector<std::string> csv = lines(runCommand({"design", "--table", "--format", "csv"}).io.out);
  EXPECT_NE(csv[0].find(",row,V (MPH),"), std::string::npos) << csv[0];
  EXPECT_NE(csv[2].find(",2,40,"), std::string::npos) << csv[2];
  const std::string text = runCommand({"design", "--table"}).io.out;
  EXPECT_NE(text.find("Row 2 repeats row 1"), std::string::npos);
}

TEST(TableRows, ATableStoppedAtItsBoundSaysSoInTheStudysRow) {
  // This glider climbs at every airspeed: its table stops at the row bound.
  for (const std::string format : {"json", "csv", "text"}) {
    SCOPED_TRACE(format);
    const CommandRun run = runCommand({"study", "--set", "W=-70000", "--set", "B=-41.5", "--vary", "Vs1=40:41:1",
                                       "--columns", "Vs1,Vlast,FP,WV2,LDcmax", "--format", format});
    ASSERT_EQ(run.status, 0);
    const std::string said = "the table stopped after 4000 rows";
    if (format == "json") {
      const nlohmann::json j = jsonOf(run);
      for (const auto& row : j["rows"]) {
        EXPECT_TRUE(row["failure"].get<std::string>().starts_with(said)) << row;
        EXPECT_TRUE(row["Vlast"].is_null());
        EXPECT_TRUE(row["FP"].is_null());
        EXPECT_TRUE(row["LDcmax"].is_number());
      }
    } else {
      const std::vector<std::string> rows = lines(run.io.out);
      // (The text's heading: the line on which figures to use, the names, the units.)
      for (std::size_t i = format == "csv" ? 1 : 3; i < rows.size(); ++i)
        EXPECT_NE(rows[i].find(said), std::string::npos) << rows[i];
    }
  }
  const nlohmann::json design =
      jsonOf(runCommand({"design", "--table", "--format", "json", "--set", "W=-70000", "--set", "B=-41.5"}));
  EXPECT_TRUE(design["table"]["stopped"].get<std::string>().starts_with("stopped after 4000 rows"));
  EXPECT_TRUE(design["table"]["figures"]["Vlast"]["value"].is_null());
}

// ---- one JSON layout

TEST(JsonLayout, ADesignIsIndentedAsTheLibraryWritesItAndAStudyHasARowALine) {
  // (Floats whose double the library prints with more digits are left out here: its
  // dump of a parsed number is then another text of the same double.)
  for (const std::vector<std::string>& args : {std::vector<std::string>{"design", "--format", "json"},
                                               {"design", "--format", "json", "--table", "--set", "Vs1=45"}}) {
    const std::string text = runCommand(args).io.out;
    EXPECT_EQ(text, nlohmann::ordered_json::parse(text).dump(2) + "\n");
  }
  const std::string study = runCommand({"study", "--vary", "B=30:32:1", "--format", "json"}).io.out;
  const std::vector<std::string> rows = lines(study);
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[0], "{");
  EXPECT_EQ(rows[1], "  \"kind\": \"glider\",");
  EXPECT_TRUE(rows[3].starts_with("  \"columns\": [{\"name\":\"B\","));
  EXPECT_EQ(rows[4], "  \"rows\": [");
  for (int i = 5; i < 8; ++i) {
    EXPECT_TRUE(rows[i].starts_with("    {\"B\":")) << rows[i];
    EXPECT_TRUE(nlohmann::json::accept(rows[i].substr(0, rows[i].find_last_of('}') + 1)));
  }
  EXPECT_EQ(rows[8], "  ],");
  EXPECT_TRUE(rows[9].starts_with("  \"warnings\": [")) << rows[9];
  EXPECT_EQ(rows[10], "}");
}

// ---- --jobs

TEST(Jobs, EveryNumberOfThreadsWritesTheSameBytes) {
  // 3 x 211 designs: blocks of several sizes, and designs that fail among them.
  const std::vector<std::string> study = {"study", "--kind", "powered", "--vary", "CLmaxf=-0.5:1.5:1",
                                          "--vary", "B=20:62:0.2"};
  for (const std::string format : {"csv", "json", "text"}) {
    SCOPED_TRACE(format);
    std::vector<std::string> args = study;
    args.insert(args.end(), {"--format", format, "--jobs", "1"});
    const CommandRun one = runCommand(args);
    ASSERT_EQ(one.status, 0);
    // The text's 13 columns take three lines a row and a blank line, under a heading of
    // the line on which figures to use and three lines for each line of a row.
    EXPECT_EQ(lines(one.io.out).size(), format == "text" ? 633u * 4 + 11 : 633u + (format == "csv" ? 1 : 8));
    for (const std::string jobs : {"2", "3", "8", "64"}) {
      args.back() = jobs;
      EXPECT_EQ(runCommand(args).io.out, one.io.out) << jobs;
    }
  }
  std::vector<std::string> plot = study;
  plot[0] = "plot";
  plot.insert(plot.end(), {"--terminal", "--jobs", "1"});
  const std::string chart = runCommand(plot).io.out;
  plot.back() = "4";
  EXPECT_EQ(runCommand(plot).io.out, chart);
}

TEST(Jobs, ANumberOfThreadsNotUnderstoodIsRefused) {
  for (const std::string jobs : {"0", "-2", "1.5", "many", "257"}) {
    const CommandRun run = runCommand({"study", "--vary", "B=30:40:1", "--jobs", jobs});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.io.err, "korvane study: --jobs " + jobs + ": accepted: a whole number from 1 to 256\n");
  }
  EXPECT_EQ(runCommand({"design", "--jobs", "2"}).status, 2);  // one design: no threads to choose
}

TEST(Jobs, RowsGoOutAsTheyAreComputedAndAReaderThatLeavesStopsTheStudy) {
  std::signal(SIGPIPE, SIG_IGN);
  for (const std::string jobs : {"1", "4"}) {
    SCOPED_TRACE(jobs);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    CommandIo io;
    io.outFd = fds[1];
    int status = -1;
    // A million designs: written whole, they would not fit the pipe many times over.
    std::thread study([&] {
      status = runCommand({"study", "--vary", "B=1:1000000:1", "--columns", "B,S", "--jobs", jobs}, io, {});
    });
    char first[64];
    const ssize_t n = read(fds[0], first, sizeof first);
    close(fds[0]);
    study.join();
    close(fds[1]);
    EXPECT_EQ(std::string(first, static_cast<std::size_t>(std::max<ssize_t>(n, 0))).substr(0, 10), "B (FT),S (");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(io.outError, EPIPE);
    EXPECT_EQ(io.out, "");
  }
}

}  // namespace
}  // namespace korvane
