// chart: a Chart laid out on an image as plain shapes in pixels (a Scene), which the
// SVG writer and the PLplot devices draw as they are: every position, size and colour
// is decided here, so every format shows the same picture.
//
// The layout's rules: text is measured with the advance widths of DejaVu Sans (the
// font the images name); nothing is drawn outside the image; the title, the legend,
// the tick labels, the axes' labels and the notes each have a band of their own beside
// the plot; the label of a marked point goes where its box is inside the plot and
// clear of every curve, the frame, the other marks and labels, else it is written
// under the plot. Too little room for all that shrinks the font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chart/chart.h"

namespace korvane {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

// A box in pixels, y downwards.
struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;
};

enum class Anchor { Start, Middle, End };

// A text on one line; (x, y) is its anchor on the baseline. A vertical text reads
// upwards (turned a quarter anticlockwise about its anchor).
struct SceneText {
  std::string text;  // printable UTF-8
  double x = 0, y = 0;
  double size = 12;  // the font's size (its em) in pixels
  Anchor anchor = Anchor::Start;
  bool vertical = false;
  Rgb colour;
};

struct ScenePoint {
  double x = 0, y = 0;
};

struct SceneLine {
  std::vector<ScenePoint> points;
  Rgb colour;
  double width = 1;
  bool curve = false;  // a curve of the chart (not the frame, a grid line, a tick)
  bool dashed = false;
};

struct SceneDot {
  double x = 0, y = 0, radius = 3;
  Rgb colour;
};

struct SceneRect {
  Box box;
  Rgb fill;
};

// Drawn in this order: rectangles, lines, dots, texts.
struct Scene {
  int width = 0, height = 0;
  Box plot;  // the frame of the plot
  std::vector<SceneRect> rects;
  std::vector<SceneLine> lines;
  std::vector<SceneDot> dots;
  std::vector<SceneText> texts;
};

// The family the images name for their texts; the layout measures with its widths.
constexpr const char* kFontFamily = "DejaVu Sans";

// The advance width of `text` in pixels at a font size of `size` pixels.
double textWidth(const std::string& text, double size);

// The box a text covers (its ascent above the baseline, its descent below).
Box textBox(const SceneText& text);

// The colour of curve `index` of `count`: a colour-blind-safe set up to
// kListedCurves, past it an ordered scale from the first curve to the last.
Rgb curveColour(size_t index, size_t count);

Scene layOutChart(const Chart& chart, int width, int height);

// Why an image of `width` x `height` cannot be drawn (outside the sizes accepted), or "".
std::string imageSizeProblem(int width, int height);

}  // namespace korvane
