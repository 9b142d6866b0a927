// The plot command's charts as files and in the terminal: the SVG of a design has its
// curves with the table's points, the PNG the size asked for, and the terminal chart of
// the default powered design is its expected picture (KORVANE_UPDATE_FIXTURES=1 writes
// the picture anew after a deliberate change of the chart).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "study/plot.h"
#include "study_support.h"
#include "chart/svg_support.h"

namespace korvane {
namespace {

std::string fixturePath() { return std::string(KORVANE_SOURCE_DIR) + "/tests/study/fixtures/default_powered_chart.txt"; }

TEST(PlotTerminal, TheDefaultPoweredDesignsChart) {
  StudyEnvironment env;
  env.terminalColumns = 64;
  env.terminalRows = 19;
  const test::CommandRun run = test::runCommand({"plot", "--kind", "powered", "--terminal"}, env);
  ASSERT_EQ(run.status, 0) << run.io.err;
  if (std::getenv("KORVANE_UPDATE_FIXTURES") != nullptr) std::ofstream(fixturePath()) << run.io.out;
  std::ifstream in(fixturePath());
  const std::string expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(run.io.out, expected) << "the chart drawn:\n" << run.io.out;
}

struct PlotFile {
  std::filesystem::path dir;
  PlotFile() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "korvane-plot-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
  }
  ~PlotFile() { std::filesystem::remove_all(dir); }
  PlotFile(const PlotFile&) = delete;
  PlotFile& operator=(const PlotFile&) = delete;
  std::string read(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST(PlotImage, ADesignsSvgHasACurvePerSeriesWithTheTablesPoints) {
  PlotFile f;
  const std::string target = (f.dir / "glider.svg").string();
  const test::CommandRun run = test::runCommand({"plot", "--out", target});
  ASSERT_EQ(run.status, 0) << run.io.err;
  // A glider's polar ends at the first row whose sink rate is kSinkMultiple times the
  // least; each airspeed once (the first row comes twice in the table).
  const auto table = test::jsonOf(test::runCommand({"design", "--table", "--format", "json"}))["table"];
  std::size_t sinkc = 0;
  while (table["columns"][sinkc]["name"] != "Sinkc") ++sinkc;
  // (The repeated first row's consistent columns are blank.)
  double least = HUGE_VAL;
  for (const auto& row : table["rows"])
    if (!row[sinkc].is_null()) least = std::min(least, row[sinkc].get<double>());
  std::size_t rows = 0;
  for (std::size_t i = 0; i < table["rows"].size(); ++i) {
    if (table["rows"][i][sinkc].is_null()) continue;
    ++rows;
    if (table["rows"][i][sinkc].get<double>() >= kSinkMultiple * least) break;
  }
  EXPECT_LT(rows, table["rows"].size() - 1) << "the polar ends before the calculator's table";
  const std::string svg = f.read("glider.svg");
  std::string why;
  EXPECT_TRUE(test::wellFormed(svg, why)) << why;
  const std::vector<test::Polyline> drawn = test::curves(svg);
  // The sink rate and the glide ratio, estimated and consistent, each estimate curve with
  // the two dashed edges of its validated band. The estimate's curves are on their own
  // finer grid (every 2 MPH from its stall speed at 1000 FT, 40.6 MPH true), over the
  // same airspeeds as the calculator's rows; their bands none beyond the airspeeds they
  // were validated over.
  ASSERT_EQ(drawn.size(), 8u);
  EXPECT_GT(drawn[0].points.size(), 3 * rows);
  EXPECT_EQ(drawn[3].points.size(), drawn[0].points.size());
  for (std::size_t i : {1u, 2u, 4u, 5u}) {
    EXPECT_LE(drawn[i].points.size(), drawn[0].points.size()) << i;
    EXPECT_GT(drawn[i].points.size(), 5u) << i;
  }
  EXPECT_EQ(drawn[6].points.size(), rows);
  EXPECT_EQ(drawn[7].points.size(), rows);
  std::size_t dashed = 0;
  for (std::size_t at = svg.find("stroke-dasharray"); at != std::string::npos; at = svg.find("stroke-dasharray", at + 1))
    ++dashed;
  EXPECT_EQ(dashed, 4u + 4u);  // the four edges and their legend samples
  EXPECT_EQ(std::vector<std::string>{"glider.svg"}, [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(f.dir)) names.push_back(e.path().filename().string());
    return names;
  }());
}

TEST(PlotImage, APngOfAStudyHasTheSizeAskedFor) {
  PlotFile f;
  const std::string target = (f.dir / "study.png").string();
  const test::CommandRun run =
      test::runCommand({"plot", "--vary", "B=30:50:1", "--vary", "W=600:800:100", "--out", target, "--size", "640x360"});
  ASSERT_EQ(run.status, 0) << run.io.err;
  const std::string png = f.read("study.png");
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
  const auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 640);  // the IHDR chunk's width and height
  EXPECT_EQ(be32(20), 360);
}

// 81 curves from two --vary: drawn, with the compact legend, the size in pixels.
TEST(PlotImage, EightyOneCurvesFromTwoVaries) {
  PlotFile f;
  const std::string target = (f.dir / "many.svg").string();
  const std::vector<std::string> study = {"plot", "--kind", "powered", "--vary", "B=30:50:0.25", "--vary",
                                          "W=1000:1800:10", "--columns", "RCcmax"};
  std::vector<std::string> args = study;
  args.insert(args.end(), {"--out", target});
  const test::CommandRun run = test::runCommand(args);
  ASSERT_EQ(run.status, 0) << run.io.err;
  EXPECT_EQ(run.io.err.find("fail"), std::string::npos) << run.io.err;  // warnings of the defaults only
  const std::string svg = f.read("many.svg");
  EXPECT_NE(svg.find("width=\"800\" height=\"600\""), std::string::npos);
  EXPECT_EQ(test::curves(svg).size(), 81u);
  EXPECT_NE(svg.find(">W from 1000 to 1800 LB, step 10<"), std::string::npos);
  // The terminal chart's legend is as compact.
  StudyEnvironment env;
  env.terminalColumns = 80;
  env.terminalRows = 24;
  args = study;
  args.push_back("--terminal");
  const test::CommandRun terminal = test::runCommand(args, env);
  ASSERT_EQ(terminal.status, 0) << terminal.io.err;
  EXPECT_NE(terminal.io.out.find("W from 1000 to 1800 LB, step 10"), std::string::npos) << terminal.io.out;
  EXPECT_NE(terminal.io.out.find("W = 1000 LB"), std::string::npos);
  EXPECT_NE(terminal.io.out.find("W = 1800 LB"), std::string::npos);
  EXPECT_EQ(terminal.io.out.find("W = 1400 LB"), std::string::npos);
}

// Each unit on an axis of its own: Eta's curve fills its axis beside Re's.
TEST(PlotImage, ColumnsWithoutAUnitEachHaveTheirOwnAxis) {
  PlotFile f;
  const std::string target = (f.dir / "units.svg").string();
  const test::CommandRun run = test::runCommand({"plot", "--kind", "powered", "--columns", "Eta,Re", "--out", target});
  ASSERT_EQ(run.status, 0) << run.io.err;
  const std::string svg = f.read("units.svg");
  double plotHeight = 0;
  for (const test::Polyline& p : test::polylines(svg))
    if (!p.curve && p.points.size() == 5) plotHeight = std::fabs(p.points[2].second - p.points[1].second);
  ASSERT_GT(plotHeight, 0);
  const std::vector<test::Polyline> drawn = test::curves(svg);
  ASSERT_EQ(drawn.size(), 2u);
  for (const test::Polyline& p : drawn) {
    const auto [lo, hi] = std::minmax_element(p.points.begin(), p.points.end(),
                                              [](auto a, auto b) { return a.second < b.second; });
    EXPECT_GT(hi->second - lo->second, 0.5 * plotHeight) << "a curve drawn flat on another's axis";
  }
}

TEST(PlotCommand, MoreUnitsThanAxesAreRefused) {
  const test::CommandRun run = test::runCommand({"plot", "--kind", "powered", "--columns", "RC,Eta,Re", "--terminal"});
  EXPECT_EQ(run.status, kExitUsage);
  EXPECT_NE(run.io.err.find("two axes"), std::string::npos) << run.io.err;
  EXPECT_NE(run.io.err.find("Re without a unit"), std::string::npos) << run.io.err;
  EXPECT_EQ(std::count(run.io.err.begin(), run.io.err.end(), '\n'), 1);
  EXPECT_EQ(test::runCommand({"plot", "--terminal", "--size", "100x100", "--out", "x.svg"}).status, kExitUsage);
}

// Designs that fail are said, in the chart and in one line; when all fail, status 1.
TEST(PlotCommand, FailedDesignsAreSaid) {
  PlotFile f;
  const std::string target = (f.dir / "some.svg").string();
  const test::CommandRun some = test::runCommand({"plot", "--vary", "B=0:60:5", "--out", target});
  ASSERT_EQ(some.status, 0) << some.io.err;
  // (The line of the failures first; the warnings of the designs that do not fail follow.)
  EXPECT_TRUE(some.io.err.starts_with("korvane plot: 1 of 13 designs fail and is left out: Overflow computing C (chord)\n"
                                      "korvane plot: warning: "))
      << some.io.err;
  EXPECT_NE(f.read("some.svg").find(">1 of 13 designs fail"), std::string::npos);
  const std::string none = (f.dir / "none.svg").string();
  const test::CommandRun all = test::runCommand({"plot", "--vary", "B=0:0:1", "--out", none});
  EXPECT_EQ(all.status, kExitFailure);
  EXPECT_NE(all.io.err.find("every design fails"), std::string::npos) << all.io.err;
  EXPECT_NE(all.io.err.find("Overflow computing C (chord)"), std::string::npos) << all.io.err;
  EXPECT_FALSE(std::filesystem::exists(none));
}

}  // namespace
}  // namespace korvane
