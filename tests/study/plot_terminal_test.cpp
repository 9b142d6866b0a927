// The plot command's charts as files and in the terminal: the SVG of a design has its
// curves with the table's points, the PNG the size asked for, and the terminal chart of
// the default powered design is its expected picture (KORVANE_UPDATE_FIXTURES=1 writes
// the picture anew after a deliberate change of the chart).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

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
  // A glider's polar runs over the whole table.
  const test::CommandRun run = test::runCommand({"plot", "--out", target});
  ASSERT_EQ(run.status, 0) << run.io.err;
  // The table's rows, its first row (which comes twice) drawn once.
  const std::size_t rows =
      test::jsonOf(test::runCommand({"design", "--table", "--format", "json"}))["table"]["rows"].size() - 1;
  const std::string svg = f.read("glider.svg");
  std::string why;
  EXPECT_TRUE(test::wellFormed(svg, why)) << why;
  const std::vector<test::Polyline> drawn = test::curves(svg);
  ASSERT_EQ(drawn.size(), 4u);  // the sink rate and the glide ratio, consistent and estimated
  EXPECT_EQ(drawn[0].points.size(), rows);
  EXPECT_EQ(drawn[1].points.size(), rows);
  // The estimate has no point at the first row, 40 MPH, below its stall speed at 1000 FT
  // (40 MPH as an equivalent airspeed, 40.6 MPH true).
  EXPECT_EQ(drawn[2].points.size(), rows - 1);
  EXPECT_EQ(drawn[3].points.size(), rows - 1);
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

}  // namespace
}  // namespace korvane
