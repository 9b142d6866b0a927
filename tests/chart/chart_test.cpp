#include "chart/chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "svg_support.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of its own for each test, removed after it.
struct Scratch {
  fs::path dir;
  Scratch() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("korvane_chart_" + std::string(test->test_suite_name()) + "_" + test->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Scratch() { fs::remove_all(dir); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::string file(const std::string& name) const { return (dir / name).string(); }
};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

ChartSeries line(const std::string& name, int points, double x0, double x1, double y0, double y1,
                 bool rightAxis = false) {
  ChartSeries s;
  s.name = name;
  s.rightAxis = rightAxis;
  for (int i = 0; i < points; ++i) {
    const double t = static_cast<double>(i) / (points - 1);
    s.x.push_back(x0 + t * (x1 - x0));
    s.y.push_back(y0 + t * (y1 - y0));
  }
  return s;
}

// Three curves of unlike lengths, one against the right-hand axis; the left-hand curves
// and the right-hand one each fill their axis from its bottom to its top.
Chart threeCurves() {
  Chart chart;
  chart.title = "Climb & sink # test";
  chart.xLabel = "Airspeed (MPH)";
  chart.yLabel = "Rate (ft/min)";
  chart.y2Label = "Propeller efficiency";
  chart.series.push_back(line("Climb", 17, 40, 200, 1000, 0));
  chart.series.push_back(line("Sink", 23, 40, 200, 0, 600));
  chart.series.push_back(line("Eta", 31, 40, 200, 0, 1, true));
  chart.marks.push_back({"best glide", 80, 750, false});
  chart.marks.push_back({"top", 200, 1, true});
  return chart;
}

// ---- SVG: well formed, one polyline per curve with the curve's points ----

using test::curves;
using test::Polyline;
using test::wellFormed;

std::pair<double, double> verticalExtent(const Polyline& p) {
  auto [lo, hi] = std::minmax_element(p.points.begin(), p.points.end(),
                                      [](auto a, auto b) { return a.second < b.second; });
  return {lo->second, hi->second};
}

TEST(ChartImage, SvgHasOnePathPerCurveWithItsPoints) {
  Scratch scratch;
  const std::string path = scratch.file("chart.svg");
  ASSERT_EQ(writeChartImage(threeCurves(), ImageFormat::Svg, path, 800, 600), "");
  const std::string svg = readFile(path);
  std::string why;
  EXPECT_TRUE(wellFormed(svg, why)) << why;
  EXPECT_NE(svg.find("width=\"800pt\" height=\"600pt\""), std::string::npos);

  const std::vector<Polyline> drawn = curves(svg);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].points.size(), 17u);
  EXPECT_EQ(drawn[1].points.size(), 23u);
  EXPECT_EQ(drawn[2].points.size(), 31u);
  const std::set<std::string> strokes{drawn[0].stroke, drawn[1].stroke, drawn[2].stroke};
  EXPECT_EQ(strokes.size(), 3u) << "each curve has a colour of its own";
  // The right-hand curve runs over 0..1, the left-hand ones over 0..1000: each fills
  // its own axis, so all three span the same height of the plot.
  const auto climb = verticalExtent(drawn[0]);
  const auto eta = verticalExtent(drawn[2]);
  EXPECT_NEAR(eta.first, climb.first, 0.5);
  EXPECT_NEAR(eta.second, climb.second, 0.5);
  EXPECT_GT(climb.second - climb.first, 300);
}

TEST(ChartImage, APointThatIsNotFiniteBreaksTheCurve) {
  Scratch scratch;
  Chart chart;
  chart.series.push_back(line("a", 10, 0, 9, 0, 9));
  chart.series[0].y[4] = std::numeric_limits<double>::quiet_NaN();
  chart.series[0].x[6] = std::numeric_limits<double>::infinity();
  chart.series[0].x.push_back(10);  // an x without its y is left out
  const std::string path = scratch.file("broken.svg");
  ASSERT_EQ(writeChartImage(chart, ImageFormat::Svg, path, 640, 480), "");
  // 0-3, then 5 alone (a dot, no line), then 7-9.
  const std::vector<Polyline> drawn = curves(readFile(path));
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].points.size(), 4u);
  EXPECT_EQ(drawn[1].points.size(), 3u);
}

// ---- PNG: a sound file of the requested size ----

uint32_t bigEndian(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

uint32_t crc32(const std::string& bytes, size_t from, size_t count) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = from; i < from + count; ++i) {
    crc ^= static_cast<unsigned char>(bytes[i]);
    for (int bit = 0; bit < 8; ++bit) {
      crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
  }
  return ~crc;
}

struct PngHeader {
  uint32_t width = 0;
  uint32_t height = 0;
  bool sound = false;  // signature, every chunk's CRC, IHDR first and IEND last
};

PngHeader readPng(const std::string& png) {
  PngHeader header;
  if (png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
    return header;
  }
  size_t at = 8;
  std::vector<std::string> chunks;
  while (at + 12 <= png.size()) {
    const uint32_t length = bigEndian(png, at);
    if (at + 12 + length > png.size() ||
        crc32(png, at + 4, 4 + length) != bigEndian(png, at + 8 + length)) {
      return header;
    }
    chunks.push_back(png.substr(at + 4, 4));
    if (chunks.size() == 1) {
      header.width = bigEndian(png, at + 8);
      header.height = bigEndian(png, at + 12);
    }
    at += 12 + length;
  }
  header.sound = at == png.size() && !chunks.empty() && chunks.front() == "IHDR" &&
                 chunks.back() == "IEND";
  return header;
}

TEST(ChartImage, PngHasTheRequestedSize) {
  Scratch scratch;
  const std::array<std::pair<int, int>, 3> kSizes{{{800, 600}, {1234, 321}, {64, 64}}};
  for (const auto& [width, height] : kSizes) {
    const std::string path = scratch.file("chart.png");
    ASSERT_EQ(writeChartImage(threeCurves(), ImageFormat::Png, path, width, height), "");
    const PngHeader png = readPng(readFile(path));
    EXPECT_TRUE(png.sound) << width << "x" << height;
    EXPECT_EQ(png.width, static_cast<uint32_t>(width));
    EXPECT_EQ(png.height, static_cast<uint32_t>(height));
  }
}

TEST(ChartImage, PdfIsAPdfOfTheRequestedPage) {
  Scratch scratch;
  const std::string path = scratch.file("chart.pdf");
  ASSERT_EQ(writeChartImage(threeCurves(), ImageFormat::Pdf, path, 700, 500), "");
  const std::string pdf = readFile(path);
  EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
  EXPECT_NE(pdf.find("%%EOF", pdf.size() - 16), std::string::npos);
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 700 500 ]"), std::string::npos);
}

// PLplot's state is global: each chart has its stream, so charts one after another
// (of every kind, and after a failed one) come out as if each were the first.
TEST(ChartImage, ChartsOneAfterAnotherAreAlike) {
  Scratch scratch;
  ASSERT_EQ(writeChartImage(threeCurves(), ImageFormat::Svg, scratch.file("1.svg"), 800, 600), "");
  ASSERT_EQ(writeChartImage(threeCurves(), ImageFormat::Png, scratch.file("2.png"), 300, 200), "");
  ASSERT_NE(writeChartImage(threeCurves(), ImageFormat::Svg, scratch.file("no/3.svg"), 800, 600), "");
  ASSERT_EQ(writeChartImage(threeCurves(), ImageFormat::Svg, scratch.file("4.svg"), 800, 600), "");
  // Alike but for the number cairo gives each of its drawing surfaces.
  const std::regex kSurface("id=\"surface[0-9]+\"");
  EXPECT_EQ(std::regex_replace(readFile(scratch.file("1.svg")), kSurface, ""),
            std::regex_replace(readFile(scratch.file("4.svg")), kSurface, ""));
  EXPECT_EQ(readPng(readFile(scratch.file("2.png"))).width, 300u);
}

TEST(ChartImage, AFailureIsAReasonAndLeavesNoFile) {
  Scratch scratch;
  const std::string missingFolder = scratch.file("missing/chart.svg");
  const std::string reason = writeChartImage(threeCurves(), ImageFormat::Svg, missingFolder, 800, 600);
  EXPECT_NE(reason.find(missingFolder), std::string::npos) << reason;
  EXPECT_NE(reason.find("No such file or directory"), std::string::npos) << reason;
  EXPECT_EQ(reason.find('\n'), std::string::npos);

  EXPECT_NE(writeChartImage(threeCurves(), ImageFormat::Png, scratch.dir.string(), 800, 600), "")
      << "a folder is no image file";
  EXPECT_NE(writeChartImage(threeCurves(), ImageFormat::Png, scratch.file("a.png"), 0, 600), "");
  EXPECT_NE(writeChartImage(threeCurves(), ImageFormat::Png, scratch.file("b.png"), 800, 100000), "");
  EXPECT_TRUE(fs::is_empty(scratch.dir));
}

// PLplot refuses texts that are not UTF-8 (and says so on stderr); a chart's texts are
// made printable first, and a chart that draws says nothing on stdout or stderr.
TEST(ChartImage, ImagesAreDrawnQuietly) {
  Scratch scratch;
  Chart badTexts = threeCurves();
  badTexts.title = "bad \xff\xfe title\x1b[2J";
  badTexts.series[0].name = "cut \xc3";
  badTexts.marks[0].label = std::string(5000, 'm');
  for (const Chart& chart : {threeCurves(), badTexts}) {
    for (const ImageFormat format : {ImageFormat::Svg, ImageFormat::Png, ImageFormat::Pdf}) {
      ::testing::internal::CaptureStdout();
      ::testing::internal::CaptureStderr();
      const std::string reason = writeChartImage(chart, format, scratch.file("quiet"), 640, 480);
      EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
      EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
      EXPECT_EQ(reason, "");
    }
  }
}

TEST(ChartImage, AnEmptyChartIsStillAChart) {
  Scratch scratch;
  Chart chart;
  chart.series.push_back({"nothing", {}, {}, false});
  chart.series.push_back(line("flat", 5, 3, 3, 7, 7));
  const std::string path = scratch.file("empty.svg");
  EXPECT_EQ(writeChartImage(chart, ImageFormat::Svg, path, 400, 300), "");
  EXPECT_EQ(writeChartImage(Chart{}, ImageFormat::Svg, path, 400, 300), "");
  std::string why;
  EXPECT_TRUE(wellFormed(readFile(path), why)) << why;
}

// Ranges at the edges of a double: PLplot's tick arithmetic never ends on some of them
// (a width in the denormals), and "%f" of 1e100 leaves no room for the curves.
struct ExtremeRange {
  double x0, x1, y0, y1;
};
constexpr ExtremeRange kExtremeRanges[] = {
    {0, 1e-320, 0, 1},      {0, 1, 1e-310, 2e-310}, {-1e100, 1e100, -1e100, 1e100},
    {1e99, 1e100, 0, 1e-99}, {0, 1e15, 0, 1e-15},   {5, 5, 5, 5},
    {-1e308, 1e308, 0, 1},   {0, 1, std::numeric_limits<double>::infinity(), 1},
};

TEST(Chart, ExtremeRangesAreDrawnInBoth) {
  Scratch scratch;
  for (const ExtremeRange& r : kExtremeRanges) {
    Chart chart;
    chart.series.push_back({"s", {r.x0, (r.x0 + r.x1) / 2, r.x1}, {r.y0, r.y1, r.y1}, false});
    EXPECT_EQ(writeChartImage(chart, ImageFormat::Svg, scratch.file("x.svg"), 400, 300), "")
        << r.x0 << " " << r.x1 << " " << r.y0 << " " << r.y1;
    EXPECT_EQ(linesOf(brailleChart(chart, 40, 12, false)).size(), 12u)
        << r.x0 << " " << r.x1 << " " << r.y0 << " " << r.y1;
  }
}

// ---- The terminal chart ----

// The characters of a line as a terminal shows them: SGR sequences take no cell.
std::vector<std::string> cellsOf(const std::string& line) {
  const std::string plain = std::regex_replace(line, std::regex("\x1b\\[[0-9;]*m"), "");
  std::vector<std::string> cells;
  for (size_t i = 0; i < plain.size();) {
    const auto byte = static_cast<unsigned char>(plain[i]);
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    cells.push_back(plain.substr(i, length));
    i += length;
  }
  return cells;
}


// Two crossing lines on the left-hand axis, one on the right-hand axis over a range of
// its own, and a mark: small enough to read in the fixture.
Chart smallChart() {
  Chart chart;
  chart.title = "Test chart";
  chart.xLabel = "x (units)";
  chart.yLabel = "left";
  chart.y2Label = "right";
  chart.series.push_back(line("up", 11, 0, 10, 0, 100));
  chart.series.push_back(line("down", 3, 0, 10, 100, 0));
  chart.series.push_back(line("half", 2, 0, 10, 0.5, 0.75, true));
  chart.marks.push_back({"cross", 5, 50, false});
  return chart;
}

TEST(BrailleChart, SmallChartMatchesItsFixture) {
  const std::string expected =
      readFile(fs::path(KORVANE_SOURCE_DIR) / "tests/chart/fixtures/braille_small.txt");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(brailleChart(smallChart(), 44, 14, false), expected);
}

// Without UTF-8 the same chart keeps its layout cell for cell, in ASCII only.
TEST(BrailleChart, AsciiFormKeepsEveryCellInOneByte) {
  for (const bool colour : {false, true}) {
    const std::string braille = brailleChart(threeCurves(), 80, 24, colour);
    const std::string ascii = asciiChart(braille);
    EXPECT_TRUE(std::all_of(ascii.begin(), ascii.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    const std::vector<std::string> from = linesOf(braille), to = linesOf(ascii);
    ASSERT_EQ(from.size(), to.size());
    for (size_t i = 0; i < from.size(); ++i) EXPECT_EQ(cellsOf(from[i]).size(), cellsOf(to[i]).size()) << to[i];
  }
  EXPECT_EQ(asciiChart("\u2800\u2801\u2803\u2807\u28FF \u2502\u2500\u2524\u2514 \u00B0x\n"), " ..:* |-++ ?x\n");
}

TEST(BrailleChart, FillsTheGivenCellsAndNoMore) {
  const std::array<std::pair<int, int>, 5> kSizes{{{30, 10}, {44, 14}, {80, 24}, {132, 43}, {300, 90}}};
  for (const auto& [columns, rows] : kSizes) {
    for (const bool colour : {false, true}) {
      const std::string text = brailleChart(threeCurves(), columns, rows, colour);
      const std::vector<std::string> lines = linesOf(text);
      EXPECT_EQ(lines.size(), static_cast<size_t>(rows)) << columns << "x" << rows;
      EXPECT_EQ(text.back(), '\n');
      for (const std::string& l : lines) {
        EXPECT_LE(cellsOf(l).size(), static_cast<size_t>(columns)) << l;
      }
      // The axes' labels, the legend and the marks are all there, where they fit.
      for (const char* word : {"Rate (ft/min)", "Propeller efficiency", "Airspeed (MPH)",
                               "Climb", "Sink", "Eta", "best glide"}) {
        if (columns >= 44) {
          EXPECT_NE(text.find(word), std::string::npos) << word << " at " << columns << "x" << rows;
        }
      }
    }
  }
}

TEST(BrailleChart, ColourGivesEachCurveItsOwnAndEndsEveryLinePlain) {
  const std::string text = brailleChart(threeCurves(), 80, 24, true);
  std::set<std::string> colours;
  static const std::regex kSgr("\x1b\\[(3[0-7])m");
  for (std::sregex_iterator it(text.begin(), text.end(), kSgr), end; it != end; ++it) {
    colours.insert((*it)[1]);
  }
  EXPECT_EQ(colours.size(), 3u);
  // No colour runs on past the end of a line.
  for (const std::string& l : linesOf(text)) {
    const size_t last = l.rfind('\x1b');
    if (last != std::string::npos) {
      EXPECT_EQ(l.substr(last, 4), "\x1b[0m") << l;
    }
  }
  EXPECT_EQ(brailleChart(threeCurves(), 80, 24, false).find('\x1b'), std::string::npos);
}

TEST(BrailleChart, TextsCannotMoveTheCursor) {
  Chart chart = smallChart();
  chart.title = "evil\x1b[2J\r";
  chart.series[0].name = "bell\a";
  chart.series[1].name = "csi\xc2\x9b bad\xff\xe2\x94 ok\xc3\xa9";  // C1 CSI, not UTF-8, é: a ? a byte
  const std::string text = brailleChart(chart, 44, 14, false);
  EXPECT_NE(text.find("csi?? bad??? ok\xc3\xa9"), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(text.find('\a'), std::string::npos);
  EXPECT_NE(text.find("evil?[2J?"), std::string::npos);
}

TEST(BrailleChart, TooFewCellsSayAsMuchAndTooManyAreBounded) {
  const std::string text = brailleChart(smallChart(), 29, 40, false);
  EXPECT_EQ(linesOf(text).size(), 1u);
  EXPECT_LE(cellsOf(linesOf(text)[0]).size(), 29u);
  EXPECT_EQ(linesOf(brailleChart(smallChart(), 80, 9, false)).size(), 1u);
  // A size no terminal has is held to 1000 x 1000 cells.
  EXPECT_EQ(linesOf(brailleChart(smallChart(), 2000000000, 2000000000, false)).size(), 1000u);
}

}  // namespace
}  // namespace korvane
