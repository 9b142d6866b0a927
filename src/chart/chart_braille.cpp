// The chart in terminal cells: the curves in Unicode braille patterns (each cell 2 dots
// wide and 4 high), the axes in box-drawing characters with their scales, the labels,
// the marks and a legend.
//
// The rows, top to bottom: the title; the axes' labels (the left-hand one on the left,
// the right-hand one on the right); the plot with the left-hand scale before it and the
// right-hand scale after it; the x axis, its scale and its label; the legend. Without
// colour each curve has its own dash pattern, so the curves stay apart on a plain
// terminal; with colour every curve is solid in its own colour.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "chart/chart.h"
#include "chart/chart_scale.h"

namespace korvane {

namespace {

// SGR foreground colours of the curves, in the order of the image files' colours.
constexpr int kSgrColours[] = {34, 31, 32, 33, 35, 36};
// Dash patterns of the curves without colour: one character a dot along the curve.
constexpr const char* kPatterns[] = {"1", "111000", "10", "1111100100"};
// A dashed curve (a band's edge) is dashed in colour too.
constexpr const char* kDashed = "1100";

std::string patternOf(const ChartSeries& s, size_t curve, bool colour) {
  if (s.dashed) return kDashed;
  return colour ? "1" : kPatterns[curve % std::size(kPatterns)];
}
constexpr const char* kMarkGlyph = "*";
constexpr int kSmallestColumns = 30;
constexpr int kSmallestRows = 10;
constexpr int kSmallestPlot = 8;  // columns of curves, beside the scales
constexpr int kLargestSide = 1000;
// Rows other than the plot and the legend: title, axis labels, x axis, x scale, x label.
constexpr int kFixedRows = 5;

// One terminal cell: braille dots unless it holds text.
struct Cell {
  uint8_t dots = 0;
  int colour = -1;    // the curve whose dot was drawn last, for its SGR colour
  std::string text;   // one character (UTF-8), drawn in place of the dots
};

using Row = std::vector<Cell>;

// An element by an int index (the layout counts cells in ints).
template <typename Vector>
auto& at(Vector& vector, int index) {
  return vector[static_cast<size_t>(index)];
}

Row blankRow(int columns) { return Row(static_cast<size_t>(columns), Cell{0, -1, " "}); }

// The dot bits of a braille cell, by dot column (0, 1) and dot row (0 to 3).
constexpr uint8_t kDotBits[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};

std::string brailleGlyph(uint8_t dots) { return std::string(encodeUtf8(0x2800u + dots).view()); }

// A text as terminal characters, one cell each (the text made printable first, so each
// UTF-8 sequence in it is whole and valid).
std::vector<std::string> characters(const std::string& text) {
  const std::string clean = printable(text);
  std::vector<std::string> out;
  for (size_t i = 0; i < clean.size();) {
    const size_t length = decodeUtf8(std::string_view(clean).substr(i)).length;
    out.push_back(clean.substr(i, length));
    i += length;
  }
  return out;
}

int width(const std::string& text) { return static_cast<int>(characters(text).size()); }

// Writes `text` into `row` from column `start`, clipped to the columns from..to-1.
void put(Row& row, int start, const std::string& text, int from, int to, int colour = -1) {
  const std::vector<std::string> chars = characters(text);
  for (size_t i = 0; i < chars.size(); ++i) {
    const int column = start + static_cast<int>(i);
    if (column >= from && column < to && column < static_cast<int>(row.size())) {
      at(row, column).text = chars[i];
      at(row, column).colour = colour;
    }
  }
}

std::string sgr(int colour) {
  return colour < 0 ? "\x1b[0m" : "\x1b[" + std::to_string(colour) + "m";
}

// A cell's character: its text, else its dots (a cell without dots is a space).
std::string glyphOf(const Cell& cell) {
  if (!cell.text.empty()) {
    return cell.text;
  }
  return cell.dots == 0 ? " " : brailleGlyph(cell.dots);
}

std::string rowText(const Row& row, bool colour) {
  size_t end = row.size();
  while (end > 0 && glyphOf(row[end - 1]) == " ") {
    --end;
  }
  std::string out;
  int current = -1;
  for (size_t i = 0; i < end; ++i) {
    const Cell& cell = row[i];
    const std::string glyph = glyphOf(cell);
    // A space keeps the colour it stands in, so a run of one curve is one sequence.
    const int wanted = !colour ? -1 : glyph == " " ? current : cell.colour;
    if (wanted != current) {
      out += sgr(wanted);
      current = wanted;
    }
    out += glyph;
  }
  if (current >= 0) {
    out += sgr(-1);
  }
  return out + "\n";
}

constexpr int kSampleCells = 3;

std::vector<Cell> legendSample(const Chart& chart, size_t curve, bool colour, int sgrColour) {
  std::vector<Cell> cells(static_cast<size_t>(kSampleCells));
  const std::string pattern = patternOf(chart.series[curve], curve, colour);
  for (int dot = 0; dot < 2 * kSampleCells; ++dot) {
    if (pattern[static_cast<size_t>(dot) % pattern.size()] == '1') {
      at(cells, dot / 2).dots |= kDotBits[dot % 2][1];
    }
  }
  for (Cell& cell : cells) {
    cell.colour = sgrColour;
  }
  return cells;
}

// The legend laid out in rows of at most `columns` cells, entries three cells apart.
std::vector<Row> listedLegendRows(const Chart& chart, int columns, bool colour) {
  std::vector<Row> rows;
  int next = columns;  // the column of the next entry; the first one starts a row
  for (size_t i = 0; i < chart.series.size(); ++i) {
    const int sgrColour = kSgrColours[i % std::size(kSgrColours)];
    const std::vector<Cell> sample = legendSample(chart, i, colour, sgrColour);
    const int entryWidth = kSampleCells + 1 + width(chart.series[i].name);
    if (next > 0 && next + 3 + entryWidth > columns) {
      rows.push_back(blankRow(columns));
      next = 0;
    } else if (next > 0) {
      next += 3;
    }
    Row& row = rows.back();
    for (int c = 0; c < kSampleCells && next + c < columns; ++c) {
      at(row, next + c) = at(sample, c);
    }
    put(row, next + kSampleCells + 1, chart.series[i].name, 0, columns);
    next += entryWidth;
  }
  return rows;
}

// Past kListedCurves the legend is what the curves are (seriesSummary) and the first
// and the last curve, each with its sample.
std::vector<Row> compactLegendRows(const Chart& chart, int columns, bool colour) {
  std::vector<Row> rows;
  if (!chart.seriesSummary.empty()) {
    rows.push_back(blankRow(columns));
    put(rows.back(), 0, chart.seriesSummary, 0, columns);
  }
  Row row = blankRow(columns);
  int next = 0;
  const size_t last = chart.series.size() - 1;
  for (const size_t i : {size_t{0}, last}) {
    if (i == last) {
      put(row, next, "\xe2\x80\xa6 ", 0, columns);  // "… "
      next += 2;
    }
    const std::vector<Cell> sample = legendSample(chart, i, colour, kSgrColours[i % std::size(kSgrColours)]);
    for (int c = 0; c < kSampleCells && next + c < columns; ++c) {
      at(row, next + c) = at(sample, c);
    }
    put(row, next + kSampleCells + 1, chart.series[i].name, 0, columns);
    next += kSampleCells + 1 + width(chart.series[i].name) + 1;
  }
  rows.push_back(row);
  return rows;
}

std::vector<Row> legendRows(const Chart& chart, int columns, bool colour) {
  return chart.series.size() > kListedCurves ? compactLegendRows(chart, columns, colour)
                                             : listedLegendRows(chart, columns, colour);
}

// A text in rows of at most `columns` cells, broken at spaces, and a word longer than
// a row between its characters.
std::vector<Row> noteRows(const std::string& text, int columns) {
  const auto rowWidth = static_cast<size_t>(columns);
  std::vector<std::vector<std::string>> lines;
  std::vector<std::string> line;
  std::vector<std::string> word;
  const auto endLine = [&] {
    if (!line.empty()) {
      lines.push_back(line);
      line.clear();
    }
  };
  const auto addWord = [&] {
    if (word.empty()) {
      return;
    }
    if (!line.empty() && line.size() + 1 + word.size() > rowWidth) {
      endLine();
    }
    if (!line.empty()) {
      line.push_back(" ");
    }
    for (const std::string& c : word) {
      if (line.size() == rowWidth) {
        endLine();
      }
      line.push_back(c);
    }
    word.clear();
  };
  for (const std::string& c : characters(text)) {
    if (c == " ") {
      addWord();
    } else {
      word.push_back(c);
    }
  }
  addWord();
  endLine();
  std::vector<Row> rows;
  for (const std::vector<std::string>& cells : lines) {
    Row row = blankRow(columns);
    for (size_t k = 0; k < cells.size(); ++k) {
      at(row, static_cast<int>(k)).text = cells[k];
    }
    rows.push_back(row);
  }
  return rows;
}

// The plot's dots: `cols` x `rows` cells.
struct Canvas {
  int cols = 0;
  int rows = 0;
  std::vector<Row> cells;  // by row, then column
};

void setDot(Canvas& canvas, int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= canvas.cols * 2 || y >= canvas.rows * 4) {
    return;
  }
  Cell& cell = at(at(canvas.cells, y / 4), x / 2);
  cell.dots |= kDotBits[x % 2][y % 4];
  cell.colour = colour;
}

struct DotPoint {
  int x;
  int y;
};

DotPoint dotOf(const Canvas& canvas, double x, double y, const AxisScale& xs,
               const AxisScale& ys) {
  const double fx = (x - xs.lo) / (xs.hi - xs.lo);
  const double fy = (y - ys.lo) / (ys.hi - ys.lo);
  return {static_cast<int>(std::lround(fx * (canvas.cols * 2 - 1))),
          static_cast<int>(std::lround((1 - fy) * (canvas.rows * 4 - 1)))};
}

// A line of dots from a to b (Bresenham), drawn where the pattern says; `step` counts
// the dots along the whole curve so the dashes run on across its points.
void drawLine(Canvas& canvas, DotPoint a, DotPoint b, const std::string& pattern,
              size_t& step, int colour) {
  const int dx = std::abs(b.x - a.x);
  const int dy = -std::abs(b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1;
  const int sy = a.y < b.y ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    if (pattern[step++ % pattern.size()] == '1') {
      setDot(canvas, a.x, a.y, colour);
    }
    if (a.x == b.x && a.y == b.y) {
      return;
    }
    const int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      a.x += sx;
    }
    if (doubled <= dx) {
      error += dx;
      a.y += sy;
    }
  }
}

struct Scales {
  AxisScale x, y, y2;
  bool right = false;
};

void drawCurve(Canvas& canvas, const ChartSeries& series, const Scales& scales,
               const std::string& pattern, int colour) {
  const AxisScale& ys = series.rightAxis ? scales.y2 : scales.y;
  const size_t n = std::min(series.x.size(), series.y.size());
  size_t step = 0;
  bool havePrevious = false;
  DotPoint previous{0, 0};
  for (size_t i = 0; i < n; ++i) {
    if (!drawable(series.x[i], series.y[i])) {
      havePrevious = false;
      continue;
    }
    const DotPoint point = dotOf(canvas, series.x[i], series.y[i], scales.x, ys);
    drawLine(canvas, havePrevious ? previous : point, point, pattern, step, colour);
    // The first dot of a segment is its previous end again; it does not count twice.
    if (havePrevious) {
      --step;
    }
    previous = point;
    havePrevious = true;
  }
}

// The shaded regions as a stipple: one dot in every other empty cell whose middle they
// cover, so the curves stay readable over them.
void shadeRegions(Canvas& canvas, const Chart& chart, const Scales& scales) {
  for (int row = 0; row < canvas.rows; ++row) {
    for (int col = row % 2; col < canvas.cols; col += 2) {
      Cell& cell = at(at(canvas.cells, row), col);
      if (cell.dots != 0 || !cell.text.empty()) {
        continue;
      }
      const double x = scales.x.lo + (col + 0.5) / canvas.cols * (scales.x.hi - scales.x.lo);
      const double y = scales.y.hi - (row + 0.5) / canvas.rows * (scales.y.hi - scales.y.lo);
      for (const ChartRegion& r : chart.shaded) {
        if (x >= std::min(r.x0, r.x1) && x <= std::max(r.x0, r.x1) && y >= std::min(r.y0, r.y1) &&
            y <= std::max(r.y0, r.y1)) {
          cell.dots = kDotBits[0][2];
          break;
        }
      }
    }
  }
}

// Whether the cells from..from+count-1 of a row hold neither dots nor text.
bool freeCells(const Canvas& canvas, int row, int from, int count) {
  if (row < 0 || row >= canvas.rows || from < 0 || from + count > canvas.cols) {
    return false;
  }
  for (int c = from; c < from + count; ++c) {
    const Cell& cell = at(at(canvas.cells, row), c);
    if (cell.dots != 0 || !cell.text.empty()) {
      return false;
    }
  }
  return true;
}

// A mark's glyph on its point, and its label beside it where the cells are free: on
// its row to the right or the left, else the row above or below. False when the label
// found no room (it is then written under the chart).
bool drawMark(Canvas& canvas, const ChartMark& mark, const Scales& scales, bool labelled) {
  if (!drawable(mark.x, mark.y)) {
    return true;
  }
  const DotPoint dot = dotOf(canvas, mark.x, mark.y, scales.x, mark.rightAxis ? scales.y2 : scales.y);
  const int col = dot.x / 2;
  const int row = dot.y / 4;
  put(at(canvas.cells, row), col, kMarkGlyph, 0, canvas.cols);
  if (!labelled) {
    return true;
  }
  const int labelWidth = width(mark.label);
  const std::pair<int, int> places[] = {{row, col + 2},     {row, col - 1 - labelWidth},
                                        {row - 1, col + 1}, {row - 1, col - labelWidth},
                                        {row + 1, col + 1}, {row + 1, col - labelWidth}};
  for (const auto& [r, start] : places) {
    if (start < 0 || start + labelWidth > canvas.cols) {
      continue;
    }
    // With a free cell either side, so that the label stands apart from what is near.
    const int from = std::max(start - 1, 0);
    if (freeCells(canvas, r, from, std::min(start + labelWidth + 1, canvas.cols) - from)) {
      put(at(canvas.cells, r), start, mark.label, 0, canvas.cols);
      return true;
    }
  }
  return false;
}

// The cell row of a value of a vertical scale on the canvas.
int rowOf(const Canvas& canvas, double value, const AxisScale& scale) {
  const double f = (value - scale.lo) / (scale.hi - scale.lo);
  return static_cast<int>(std::lround((1 - f) * (canvas.rows * 4 - 1))) / 4;
}

int scaleWidth(const AxisScale& scale) {
  int widest = 0;
  for (const double v : tickValues(scale)) {
    widest = std::max(widest, width(tickText(v, scale.step)));
  }
  return widest;
}

// The plot rows: left scale, axis, canvas, right axis and right scale.
std::vector<Row> plotRows(const Canvas& canvas, const Scales& scales, int leftWidth,
                          int rightWidth, int columns) {
  std::vector<Row> rows(static_cast<size_t>(canvas.rows), blankRow(columns));
  for (int r = 0; r < canvas.rows; ++r) {
    Row& row = at(rows, r);
    at(row, leftWidth).text = "\xe2\x94\x82";  // │
    std::copy(at(canvas.cells, r).begin(), at(canvas.cells, r).end(), row.begin() + leftWidth + 1);
    if (scales.right) {
      at(row, leftWidth + 1 + canvas.cols).text = "\xe2\x94\x82";
    }
  }
  for (const double v : tickValues(scales.y)) {
    const std::string text = tickText(v, scales.y.step);
    Row& row = at(rows, rowOf(canvas, v, scales.y));
    put(row, leftWidth - width(text), text, 0, leftWidth);
    at(row, leftWidth).text = "\xe2\x94\xa4";  // ┤
  }
  if (scales.right) {
    const int axis = leftWidth + 1 + canvas.cols;
    for (const double v : tickValues(scales.y2)) {
      Row& row = at(rows, rowOf(canvas, v, scales.y2));
      at(row, axis).text = "\xe2\x94\x9c";  // ├
      put(row, axis + 1, tickText(v, scales.y2.step), axis + 1, axis + 1 + rightWidth);
    }
  }
  return rows;
}

// The x axis and its scale: a tick wherever a value falls, a number under it where it
// does not run into the one before.
std::vector<Row> xAxisRows(const Canvas& canvas, const Scales& scales, int leftWidth, int columns) {
  Row axis = blankRow(columns);
  Row numbers = axis;
  for (int c = 0; c < canvas.cols; ++c) {
    at(axis, leftWidth + 1 + c).text = "\xe2\x94\x80";  // ─
  }
  at(axis, leftWidth).text = "\xe2\x94\x94";  // └
  if (scales.right) {
    at(axis, leftWidth + 1 + canvas.cols).text = "\xe2\x94\x98";  // ┘
  }
  int freeFrom = 0;
  for (const double v : tickValues(scales.x)) {
    const int col = leftWidth + 1 + dotOf(canvas, v, scales.y.lo, scales.x, scales.y).x / 2;
    at(axis, col).text = "\xe2\x94\xac";  // ┬
    const std::string text = tickText(v, scales.x.step);
    const int start = std::clamp(col - width(text) / 2, 0, columns - width(text));
    if (start >= freeFrom) {
      put(numbers, start, text, 0, columns);
      freeFrom = start + width(text) + 1;
    }
  }
  return {axis, numbers};
}

Row textRow(const std::string& text, int start, int columns) {
  Row row = blankRow(columns);
  put(row, start, text, 0, columns);
  return row;
}

// The axes' labels on one row; when the two do not fit, each keeps at least half.
Row axisLabels(const Chart& chart, bool right, int columns) {
  const int rightWidth = right ? width(chart.y2Label) : 0;
  const int leftRoom = right ? std::max(columns / 2, columns - rightWidth - 1) : columns;
  Row row = textRow("", 0, columns);
  put(row, 0, chart.yLabel, 0, leftRoom);
  if (right) {
    put(row, std::max(leftRoom + 1, columns - rightWidth), chart.y2Label, leftRoom + 1, columns);
  }
  return row;
}

int centred(const std::string& text, int from, int span) {
  return from + std::max(0, (span - width(text)) / 2);
}

// In place of a chart with no room for its curves: one line that says so.
std::string tooSmall(int columns) {
  const std::string text = "(a chart needs " + std::to_string(kSmallestColumns) + " x " +
                           std::to_string(kSmallestRows) + " cells)";
  return rowText(textRow(text, 0, std::max(columns, 1)), false);
}

}  // namespace

namespace {

// The chart's lines with the labels of the marks in `keyed` written under it; the
// marks whose labels found no room in the plot are added to `unplaced`. Nothing when
// the plot has no room.
std::optional<std::vector<Row>> chartRows(const Chart& chart, int columns, int rows, bool colour,
                                          const std::vector<bool>& keyed, std::vector<size_t>& unplaced) {
  const std::vector<Row> legend = legendRows(chart, columns, colour);
  std::vector<Row> noteLines;
  for (const std::string& n : chart.notes) {
    for (Row& r : noteRows(n, columns)) {
      noteLines.push_back(std::move(r));
    }
  }
  for (size_t i = 0; i < chart.marks.size(); ++i) {
    if (keyed[i]) {
      for (Row& r : noteRows(std::string(kMarkGlyph) + " " + chart.marks[i].label, columns)) {
        noteLines.push_back(std::move(r));
      }
    }
  }
  // The notes, then the legend, give way to the plot: together at most a third of the rows.
  const int footerRows = rows / 3;
  const int notesShown = std::min(static_cast<int>(noteLines.size()), footerRows);
  const int legendShown = std::min(static_cast<int>(legend.size()), footerRows - notesShown);
  Scales scales;
  scales.right = usesRightAxis(chart);
  Canvas canvas;
  canvas.rows = rows - kFixedRows - legendShown - notesShown;
  // A number on every third row or so, as on a sheet of graph paper.
  scales.y = niceScale(yRange(chart, false), std::max(2, canvas.rows / 3));
  scales.y2 = niceScale(yRange(chart, true), std::max(2, canvas.rows / 3));
  const int leftWidth = scaleWidth(scales.y);
  const int rightWidth = scales.right ? scaleWidth(scales.y2) : 0;
  canvas.cols = columns - leftWidth - 1 - (scales.right ? 1 + rightWidth : 0);
  if (canvas.cols < kSmallestPlot) {
    return std::nullopt;
  }
  canvas.cells.assign(static_cast<size_t>(canvas.rows), Row(static_cast<size_t>(canvas.cols)));
  // Room for a number of the x scale about every ten cells.
  scales.x = niceScale(xRange(chart), std::max(2, canvas.cols / 10));

  for (size_t i = 0; i < chart.series.size(); ++i) {
    const std::string pattern = patternOf(chart.series[i], i, colour);
    drawCurve(canvas, chart.series[i], scales, pattern, kSgrColours[i % std::size(kSgrColours)]);
  }
  for (size_t i = 0; i < chart.marks.size(); ++i) {
    if (!drawMark(canvas, chart.marks[i], scales, !keyed[i])) {
      unplaced.push_back(i);
    }
  }
  shadeRegions(canvas, chart, scales);

  std::vector<Row> lines;
  lines.push_back(textRow(chart.title, centred(chart.title, 0, columns), columns));
  lines.push_back(axisLabels(chart, scales.right, columns));
  for (Row& row : plotRows(canvas, scales, leftWidth, rightWidth, columns)) {
    lines.push_back(std::move(row));
  }
  for (Row& row : xAxisRows(canvas, scales, leftWidth, columns)) {
    lines.push_back(std::move(row));
  }
  lines.push_back(textRow(chart.xLabel, centred(chart.xLabel, leftWidth + 1, canvas.cols), columns));
  lines.insert(lines.end(), legend.begin(), legend.begin() + legendShown);
  lines.insert(lines.end(), noteLines.begin(), noteLines.begin() + notesShown);
  return lines;
}

}  // namespace

std::string brailleChart(const Chart& chart, int columns, int rows, bool colour) {
  // No terminal is larger; the bound keeps a wrong size from taking gigabytes.
  columns = std::min(columns, kLargestSide);
  rows = std::min(rows, kLargestSide);
  if (columns < kSmallestColumns || rows < kSmallestRows) {
    return tooSmall(columns);
  }
  // A mark's label that finds no room beside its mark is written under the chart, and
  // the chart is drawn again with the row that takes.
  std::vector<bool> keyed(chart.marks.size(), false);
  std::vector<size_t> unplaced;
  std::optional<std::vector<Row>> lines = chartRows(chart, columns, rows, colour, keyed, unplaced);
  if (lines && !unplaced.empty()) {
    for (const size_t i : unplaced) {
      keyed[i] = true;
    }
    unplaced.clear();
    lines = chartRows(chart, columns, rows, colour, keyed, unplaced);
  }
  if (!lines) {
    return tooSmall(columns);
  }
  std::string out;
  for (const Row& row : *lines) {
    out += rowText(row, colour);
  }
  return out;
}

namespace {

// The code point of the UTF-8 sequence at `text[i]`, and its length; a text made by
// brailleChart holds only whole, valid sequences.
char32_t codePointAt(const std::string& text, size_t i, size_t& length) {
  const Utf8Decoded d = decodeUtf8(std::string_view(text).substr(i));
  length = d.kind == Utf8Decoded::Kind::Whole ? d.length : 1;
  return d.kind == Utf8Decoded::Kind::Whole ? d.code : static_cast<unsigned char>(text[i]);
}

char asciiOf(char32_t code) {
  if (code >= 0x2800 && code <= 0x28FF) {
    const int dots = std::popcount(static_cast<unsigned>(code - 0x2800));
    return dots == 0 ? ' ' : dots <= 2 ? '.' : dots <= 4 ? ':' : '*';
  }
  switch (code) {
    case U'│': return '|';
    case U'─': return '-';
    default: break;
  }
  if (code >= 0x2500 && code <= 0x257F) return '+';  // corners, ticks and crossings
  return '?';
}

}  // namespace

std::string asciiChart(const std::string& chart) {
  std::string out;
  out.reserve(chart.size());
  for (size_t i = 0; i < chart.size();) {
    size_t length = 1;
    const char32_t code = codePointAt(chart, i, length);
    out += code < 0x80 ? static_cast<char>(code) : asciiOf(code);
    i += length;
  }
  return out;
}

}  // namespace korvane
