// chart: charts drawn from plain data; nothing here knows of designs.
//
// A Chart is curves (each a list of points), the axes' labels, and marked points. The
// same record is drawn as an image file through PLplot or as braille cells in the
// terminal, so both show the same chart.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace korvane {

struct ChartSeries {
  std::string name;        // the legend's text
  std::vector<double> x;   // the points, x and y of equal length
  std::vector<double> y;
  bool rightAxis = false;  // drawn against the right-hand axis (its own scale)
  bool dashed = false;     // drawn dashed (a band's edge beside its curve)
};

// A point marked and labelled on the chart (best glide, minimum sink).
struct ChartMark {
  std::string label;
  double x = 0;
  double y = 0;
  bool rightAxis = false;
};

// A rectangle of the plot in the data's coordinates, shaded: the side of a limit that a
// design fails, on a chart of a trade between two parameters.
struct ChartRegion {
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

struct Chart {
  std::string title;
  std::string xLabel;
  std::string yLabel;   // the left-hand axis
  std::string y2Label;  // the right-hand axis; empty when no series uses it
  std::vector<ChartSeries> series;
  std::vector<ChartMark> marks;
  // Shaded under the curves (a note says what the shading means).
  std::vector<ChartRegion> shaded;
  // What the curves are, for the compact legend of a chart with more curves than a
  // legend lists one by one (kListedCurves): "W from 1000 to 1800 LB, step 100". The
  // compact legend shows it beside an ordered colour scale from the first curve to the
  // last; when it is empty, the first and the last curve's names stand in.
  std::string seriesSummary;
  // Lines shown under the chart, each one a fact the curves leave out (designs that
  // failed and why).
  std::vector<std::string> notes;
};

// Up to this many curves the legend names each one and each has its own colour of a
// colour-blind-safe set; past it the colours run in order from the first curve to the
// last, and the legend is the colour scale with seriesSummary.
constexpr size_t kListedCurves = 9;

// A function of two variables sampled on a grid: z[j * x.size() + i] at (x[i], y[j]),
// NaN where it has no value. x and y rise.
struct ChartGrid {
  std::vector<double> x, y, z;
};

// The contour of `grid` at `level` (marching squares, the crossings placed linearly on
// the cells' edges) as one series named `name`, its lines apart by NaN points. A cell
// with a corner without a value has no contour. The cells' segments are joined into
// lines where they meet.
ChartSeries contourSeries(const ChartGrid& grid, double level, std::string name);

// The part of the grid's box where the function is below `level` or has no value, as
// rectangles: each grid cell cut in four by four, each part by the function's bilinear
// value at its middle (none where a corner of the cell has none), merged along rows.
std::vector<ChartRegion> regionsBelow(const ChartGrid& grid, double level);

// `count` levels evenly spread inside the range of the grid's values.
std::vector<double> contourLevels(const ChartGrid& grid, int count);

enum class ImageFormat { Svg, Png, Pdf };

// The image sizes a chart is drawn at, in pixels (points for a PDF); every element fits
// inside the image, clear of the others, at each of them.
constexpr int kSmallestImageWidth = 320;
constexpr int kSmallestImageHeight = 240;
constexpr int kLargestImageSide = 10000;

// Draws `chart` as an image of `width` x `height` pixels (points for a PDF) into
// `bytes`, for a writer of its own. Returns an empty text on success, else a one-line
// reason.
std::string drawChartImage(const Chart& chart, ImageFormat format, int width, int height,
                           std::string& bytes);

// Writes `chart` as an image of `width` x `height` pixels (points for a PDF) to the file
// at `path`. Returns an empty text on success, else a one-line reason.
std::string writeChartImage(const Chart& chart, ImageFormat format, const std::string& path,
                            int width, int height);

// The chart drawn in `columns` x `rows` terminal cells with Unicode braille patterns
// (2 x 4 dots a cell) for the curves, with the axes' scales, labels and a legend, as
// UTF-8 lines each ended by '\n'. With `colour` set each curve has its own SGR colour.
std::string brailleChart(const Chart& chart, int columns, int rows, bool colour);

// A terminal chart for a terminal whose character set is not UTF-8: every braille cell
// becomes one ASCII character by how many of its dots are set ('.', ':', '*'), the box
// lines become '|', '-' and '+', and any other character beyond ASCII '?'. Escape
// sequences pass through unchanged.
std::string asciiChart(const std::string& chart);

}  // namespace korvane
