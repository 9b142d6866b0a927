#include "chart/chart.h"
#include "chart/chart_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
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
  chart.marks.push_back({"top", 150, 0.5, true});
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
  EXPECT_NE(svg.find("width=\"800\" height=\"600\""), std::string::npos) << "the size is in pixels";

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
  const std::array<std::pair<int, int>, 3> kSizes{{{800, 600}, {1234, 321}, {320, 240}}};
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
  ASSERT_EQ(writeChartImage(threeCurves(), ImageFormat::Png, scratch.file("1.png"), 800, 600), "");
  ASSERT_EQ(writeChartImage(threeCurves(), ImageFormat::Pdf, scratch.file("2.pdf"), 400, 300), "");
  ASSERT_NE(writeChartImage(threeCurves(), ImageFormat::Png, scratch.file("no/3.png"), 800, 600), "");
  ASSERT_EQ(writeChartImage(threeCurves(), ImageFormat::Png, scratch.file("4.png"), 800, 600), "");
  EXPECT_EQ(readFile(scratch.file("1.png")), readFile(scratch.file("4.png")));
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

// ---- The layout: every element inside the image and clear of the others ----

// A chart of `count` rising curves, named c0, c1, ...
Chart manyCurves(size_t count) {
  Chart chart;
  chart.title = "Many curves";
  chart.xLabel = "B: wing span (FT)";
  chart.yLabel = "RCcmax: largest consistent climb rate (ft/min)";
  chart.seriesSummary = "c from 0 to " + std::to_string(count - 1) + ", step 1";
  for (size_t i = 0; i < count; ++i) {
    chart.series.push_back(line("c" + std::to_string(i), 9, 40, 56, 300 + 5.0 * static_cast<double>(i), 700 + 3.0 * static_cast<double>(i)));
  }
  return chart;
}

// Long texts everywhere, notes, and marks on and beside the curves.
Chart crowdedChart() {
  Chart chart = threeCurves();
  chart.title = "A title long enough to need more than one line at the smaller sizes of the image";
  chart.yLabel = "Rate of climb, sink rate and a long description of both (ft/min)";
  chart.y2Label = "Propeller efficiency, without a unit";
  chart.xLabel = "Airspeed, the true airspeed at the altitude of the calculations (MPH)";
  chart.notes.push_back("3 of 81 designs fail and are left out: Overflow computing C (chord)");
  chart.marks.push_back({"Best climb: 1000 ft/min at 40.00 MPH", 40, 1000, false});
  chart.marks.push_back({"Where both meet: 500.0 ft/min", 120, 500, false});
  return chart;
}

constexpr std::pair<int, int> kImageSizes[] = {{320, 240}, {800, 600}, {1600, 400}, {3000, 2000}};

SceneText sceneTextOf(const test::SvgText& t) {
  const Anchor anchor = t.anchor == "middle" ? Anchor::Middle : t.anchor == "end" ? Anchor::End : Anchor::Start;
  return {t.text, t.x, t.y, t.size, anchor, !t.transform.empty(), {}};
}

bool segmentCrosses(std::pair<double, double> a, std::pair<double, double> b, const Box& box) {
  // Sampled finely enough for boxes of a few pixels.
  const int steps = 200;
  for (int k = 0; k <= steps; ++k) {
    const double t = static_cast<double>(k) / steps;
    const double x = a.first + (b.first - a.first) * t;
    const double y = a.second + (b.second - a.second) * t;
    if (x > box.left && x < box.right && y > box.top && y < box.bottom) {
      return true;
    }
  }
  return false;
}

TEST(ChartLayout, EveryTextIsInsideTheImageAndClearOfTextsCurvesAndFrame) {
  Scratch scratch;
  const std::vector<std::pair<std::string, Chart>> charts = {
      {"three curves", threeCurves()}, {"81 curves", manyCurves(81)}, {"crowded", crowdedChart()}};
  for (const auto& [name, chart] : charts) {
    for (const auto& [width, height] : kImageSizes) {
      const std::string where = name + " at " + std::to_string(width) + "x" + std::to_string(height);
      const std::string path = scratch.file("layout.svg");
      ASSERT_EQ(writeChartImage(chart, ImageFormat::Svg, path, width, height), "") << where;
      const std::string svg = readFile(path);
      std::vector<Box> boxes;
      for (const test::SvgText& t : test::texts(svg)) {
        boxes.push_back(textBox(sceneTextOf(t)));
        const Box& b = boxes.back();
        EXPECT_TRUE(b.left >= 0 && b.top >= 0 && b.right <= width && b.bottom <= height)
            << where << ": \"" << t.text << "\" leaves the image";
      }
      const std::vector<test::SvgText> words = test::texts(svg);
      for (size_t i = 0; i < boxes.size(); ++i) {
        for (size_t k = i + 1; k < boxes.size(); ++k) {
          const bool apart = boxes[i].right <= boxes[k].left || boxes[k].right <= boxes[i].left ||
                             boxes[i].bottom <= boxes[k].top || boxes[k].bottom <= boxes[i].top;
          EXPECT_TRUE(apart) << where << ": \"" << words[i].text << "\" overlaps \"" << words[k].text << "\"";
        }
      }
      // The curves and the frame (the one closed outline in ink) cross no text.
      for (const test::Polyline& p : test::polylines(svg)) {
        const bool frame = !p.curve && p.points.size() == 5 && p.stroke == "#000000";
        if (!p.curve && !frame) {
          continue;
        }
        for (size_t i = 0; i < boxes.size(); ++i) {
          for (size_t k = 1; k < p.points.size(); ++k) {
            EXPECT_FALSE(segmentCrosses(p.points[k - 1], p.points[k], boxes[i]))
                << where << ": " << (frame ? "the frame" : "a curve") << " crosses \"" << words[i].text << "\"";
          }
        }
      }
      // Every mark's label is shown, beside its mark or under the plot.
      for (const ChartMark& m : chart.marks) {
        EXPECT_NE(svg.find(m.label), std::string::npos) << where << ": " << m.label;
      }
    }
  }
}

// Past kListedCurves the curves take an ordered scale and the legend is compact; 81
// curves draw at every size, in every format, without a word from the plotting library.
TEST(ChartLayout, ManyCurvesHaveAnOrderedScaleAndACompactLegend) {
  Scratch scratch;
  const Chart many = manyCurves(81);
  for (const auto& [width, height] : kImageSizes) {
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(writeChartImage(many, ImageFormat::Png, scratch.file("many.png"), width, height), "");
    ASSERT_EQ(writeChartImage(many, ImageFormat::Svg, scratch.file("many.svg"), width, height), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    const std::string svg = readFile(scratch.file("many.svg"));
    EXPECT_EQ(curves(svg).size(), 81u);
    std::set<std::string> words;
    for (const test::SvgText& t : test::texts(svg)) words.insert(t.text);
    EXPECT_TRUE(words.count("c0") && words.count("c80")) << "the first and the last curve are named";
    EXPECT_FALSE(words.count("c40")) << "no curve between is";
    EXPECT_TRUE(words.count(many.seriesSummary));
  }
  // Listed curves: each its own colour; ordered ones: darkest first, lighter each curve.
  std::set<std::tuple<int, int, int>> listed;
  for (size_t i = 0; i < kListedCurves; ++i) {
    const Rgb c = curveColour(i, kListedCurves);
    listed.insert({c.r, c.g, c.b});
  }
  EXPECT_EQ(listed.size(), kListedCurves);
  const auto lightness = [](Rgb c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; };
  for (size_t i = 1; i < 81; ++i) {
    EXPECT_GE(lightness(curveColour(i, 81)), lightness(curveColour(i - 1, 81))) << i;
  }
}

// The words of an SVG are texts a reader can search and select, in the font the layout
// measured, which the machine has.
TEST(ChartImage, SvgWordsAreTextInAFontOfTheMachine) {
  Scratch scratch;
  const std::string path = scratch.file("words.svg");
  ASSERT_EQ(writeChartImage(crowdedChart(), ImageFormat::Svg, path, 800, 600), "");
  const std::vector<test::SvgText> words = test::texts(readFile(path));
  ASSERT_FALSE(words.empty());
  bool titled = false;
  for (const test::SvgText& t : words) {
    EXPECT_EQ(t.fontFamily.rfind(kFontFamily, 0), 0u) << t.fontFamily;
    titled = titled || t.text.find("A title long enough") != std::string::npos;
  }
  EXPECT_TRUE(titled);
  FILE* list = popen(("fc-list \"" + std::string(kFontFamily) + "\" family").c_str(), "r");
  ASSERT_NE(list, nullptr);
  char family[256] = {};
  const bool found = std::fgets(family, sizeof family, list) != nullptr;
  pclose(list);
  EXPECT_TRUE(found) << kFontFamily << " is not installed";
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
  chart.marks.push_back({"cross", 5, 50, false});  // on the curves: its label goes under the chart
  chart.marks.push_back({"low", 3, 5, false});
  return chart;
}

TEST(BrailleChart, SmallChartMatchesItsFixture) {
  const fs::path fixture = fs::path(KORVANE_SOURCE_DIR) / "tests/chart/fixtures/braille_small.txt";
  if (std::getenv("KORVANE_UPDATE_FIXTURES") != nullptr) std::ofstream(fixture) << brailleChart(smallChart(), 44, 14, false);
  const std::string expected = readFile(fixture);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(brailleChart(smallChart(), 44, 14, false), expected);
}

// The terminal chart of many curves has the compact legend, and its notes break at
// spaces within the columns, the rows still those given.
TEST(BrailleChart, ManyCurvesAndNotesKeepToTheCells) {
  Chart chart = manyCurves(81);
  chart.notes.push_back("3 of 81 designs fail and are left out: Overflow computing C (chord)");
  for (const auto& [columns, rows] : std::array<std::pair<int, int>, 3>{{{40, 12}, {80, 24}, {132, 43}}}) {
    const std::string text = brailleChart(chart, columns, rows, true);
    const std::vector<std::string> lines = linesOf(text);
    EXPECT_EQ(lines.size(), static_cast<size_t>(rows));
    for (const std::string& l : lines) {
      EXPECT_LE(cellsOf(l).size(), static_cast<size_t>(columns)) << l;
    }
    const std::string plain = std::regex_replace(text, std::regex("\x1b\\[[0-9;]*m"), "");
    EXPECT_NE(plain.find(chart.seriesSummary), std::string::npos) << plain;
    EXPECT_NE(plain.find("c0"), std::string::npos);
    EXPECT_NE(plain.find("c80"), std::string::npos);
    EXPECT_EQ(plain.find("c40"), std::string::npos);
    std::istringstream words(chart.notes[0]);
    for (std::string word; words >> word;) {
      EXPECT_NE(plain.find(word), std::string::npos) << "a note breaks at spaces: " << word << " in\n" << plain;
    }
  }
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

namespace korvane {
namespace {

// z = x + y on a 3 x 3 grid: the contour at 1.5 is the diagonal x + y = 1.5, each
// crossing on a cell's edge; below 1.5 (and where there is no value) is shaded.
TEST(ChartContour, CrossesTheCellsWhereTheLevelLiesAndShadesTheSideBelow) {
  ChartGrid g{{0, 1, 2}, {0, 1, 2}, {}};
  for (double y : g.y)
    for (double x : g.x) g.z.push_back(x + y);
  const ChartSeries s = contourSeries(g, 1.5, "z 1.5");
  // Three cells crossed, their segments joined into one line: four points, then the break.
  ASSERT_EQ(s.x.size(), 5u);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(s.x[k] + s.y[k], 1.5);
  EXPECT_TRUE(std::isnan(s.x[4]));
  g.z[8] = NAN;  // the corner (2, 2) has no value: its cell has no contour, and is shaded
  EXPECT_EQ(contourSeries(g, 3.5, "").x.size(), 0u);
  const std::vector<ChartRegion> below = regionsBelow(g, 1.5);
  const auto shaded = [&](double x, double y) {
    return std::any_of(below.begin(), below.end(),
                       [&](const ChartRegion& r) { return x > r.x0 && x < r.x1 && y > r.y0 && y < r.y1; });
  };
  // Below the diagonal (to within a part of a cell), not above it, and the cell without a value.
  const struct {
    double x, y;
    bool shaded;
  } points[] = {{0.2, 0.2, true}, {1.1, 0.1, true}, {0.6, 0.6, true}, {0.9, 0.9, false},
                {1.8, 0.2, false}, {0.2, 1.8, false}, {1.2, 1.2, true}, {1.9, 1.9, true}};
  for (const auto& p : points) EXPECT_EQ(shaded(p.x, p.y), p.shaded) << p.x << ", " << p.y;
}

}  // namespace
}  // namespace korvane
