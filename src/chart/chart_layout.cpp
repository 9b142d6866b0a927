#include "chart/chart_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "base/utf8.h"
#include "chart/chart_scale.h"

namespace korvane {

namespace {

// DejaVu Sans's advance widths of ' ' to '~', in thousandths of its em. Any other
// character is taken as a full em, wider than any of these.
constexpr std::array<uint16_t, 95> kAdvance = {
    318, 401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361, 318, 337,
    636, 636, 636, 636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531,
    1000, 684, 686, 698, 770, 632, 575, 775, 752, 295, 295, 656, 557, 863, 748, 787,
    603, 787, 695, 635, 611, 732, 684, 989, 685, 611, 685, 390, 337, 390, 838, 500,
    500, 613, 635, 550, 635, 615, 352, 635, 634, 278, 278, 579, 278, 974, 634, 612,
    635, 635, 411, 521, 392, 634, 592, 818, 592, 592, 525, 636, 337, 636, 838};
// The font's extent above and below the baseline, in ems (its tallest glyphs and its
// deepest descender, a little more).
constexpr double kAscent = 0.95;
constexpr double kDescent = 0.25;
constexpr double kLineHeight = 1.25;
// Half the height of a capital: a baseline this far below a point centres the text on it.
constexpr double kHalfCapital = 0.36;

constexpr Rgb kBackground{255, 255, 255};
constexpr Rgb kInk{0, 0, 0};
constexpr Rgb kGrid{221, 221, 221};
// The shaded side of a limit: a pale red that the curves' colours stay clear of.
constexpr Rgb kShade{250, 214, 214};
constexpr Rgb kLeader{120, 120, 120};

// Paul Tol's "muted" set, distinct to readers with any common colour blindness, the
// darkest first so that the first curves stand out most on white.
constexpr std::array<Rgb, kListedCurves> kListed = {{{51, 34, 136},
                                                     {204, 102, 119},
                                                     {17, 119, 51},
                                                     {136, 34, 85},
                                                     {68, 170, 153},
                                                     {153, 153, 51},
                                                     {170, 68, 153},
                                                     {136, 204, 238},
                                                     {221, 204, 119}}};
// An ordered scale (viridis, without its palest end): dark violet to yellow-green,
// its lightness rising steadily, so the order of the curves reads in any colour vision.
constexpr std::array<Rgb, 5> kOrdered = {
    {{68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {184, 222, 41}}};

// The largest and the smallest font tried, in pixels, and the step between tries.
constexpr double kLargestFont = 160;
constexpr double kSmallestFont = 7;
constexpr double kFontStep = 0.9;

// The text cut into characters (whole UTF-8 sequences).
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    const size_t length = decodeUtf8(std::string_view(text).substr(i)).length;
    out.push_back(text.substr(i, length));
    i += length;
  }
  return out;
}

bool overlaps(const Box& a, const Box& b) {
  constexpr double kTouch = 0.01;
  return a.left < b.right - kTouch && b.left < a.right - kTouch && a.top < b.bottom - kTouch &&
         b.top < a.bottom - kTouch;
}

bool inside(const Box& inner, const Box& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

Box grown(const Box& b, double by) { return {b.left - by, b.top - by, b.right + by, b.bottom + by}; }

// Whether the segment a-b passes through the box (Liang-Barsky clipping).
bool segmentHits(ScenePoint a, ScenePoint b, const Box& box) {
  double t0 = 0;
  double t1 = 1;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - box.left, box.right - a.x, a.y - box.top, box.bottom - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) {
        return false;
      }
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) {
      return false;
    }
  }
  return true;
}

// Whether the segments a-b and c-d cross.
bool segmentsCross(ScenePoint a, ScenePoint b, ScenePoint c, ScenePoint d) {
  const auto side = [](ScenePoint p, ScenePoint q, ScenePoint r) {
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  };
  const double d1 = side(c, d, a);
  const double d2 = side(c, d, b);
  const double d3 = side(a, b, c);
  const double d4 = side(a, b, d);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

// A text's lines, each no wider than `width`: broken at spaces, and a word wider than
// the line between its characters.
std::vector<std::string> wrapped(const std::string& text, double size, double width) {
  std::vector<std::string> lines;
  std::string line;
  const auto flush = [&] {
    if (!line.empty()) {
      lines.push_back(line);
      line.clear();
    }
  };
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    const std::string word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) {
      continue;
    }
    std::string joined = line;
    if (!joined.empty()) {
      joined += ' ';
    }
    joined += word;
    if (textWidth(joined, size) <= width) {
      line = joined;
      continue;
    }
    flush();
    for (const std::string& c : characters(word)) {
      if (!line.empty() && textWidth(line + c, size) > width) {
        flush();
      }
      line += c;
    }
  }
  flush();
  return lines;
}

// The text cut, with an ellipsis, to at most `width`.
std::string cut(const std::string& text, double size, double width) {
  if (textWidth(text, size) <= width) {
    return text;
  }
  const std::string ellipsis = "\xe2\x80\xa6";
  std::string out;
  for (const std::string& c : characters(text)) {
    if (textWidth(out, size) + textWidth(c, size) + textWidth(ellipsis, size) > width) {
      break;
    }
    out += c;
  }
  return out + ellipsis;
}

Rgb mixed(Rgb a, Rgb b, double t) {
  const auto channel = [t](uint8_t x, uint8_t y) {
    return static_cast<uint8_t>(std::lround(x + (y - x) * t));
  };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

// ---- One try at a font size ----

struct Try {
  const Chart& chart;
  int width = 0;
  int height = 0;
  double f = 12;  // the font size
  std::vector<bool> keyed;  // marks whose labels are written under the plot
  Scene scene;
  std::vector<size_t> unplaced;  // marks whose labels found no room in the plot
  AxisScale x, y, y2;
  bool right = false;
  std::vector<Box> labelBoxes;  // of the marks placed so far

  double pad() const { return 0.5 * f; }
  double line(double size) const { return kLineHeight * size; }

  void text(const std::string& t, double x0, double baseline, double size, Anchor anchor,
            bool vertical = false, Rgb colour = kInk) {
    scene.texts.push_back({t, x0, baseline, size, anchor, vertical, colour});
  }
  void segment(ScenePoint a, ScenePoint b, Rgb colour, double w) {
    scene.lines.push_back({{a, b}, colour, w, false});
  }

  double px(double v) const {
    return scene.plot.left + (v - x.lo) / (x.hi - x.lo) * (scene.plot.right - scene.plot.left);
  }
  double py(double v, bool rightAxis) const {
    const AxisScale& s = rightAxis ? y2 : y;
    return scene.plot.bottom - (v - s.lo) / (s.hi - s.lo) * (scene.plot.bottom - scene.plot.top);
  }
};

double widest(const AxisScale& s, double size) {
  double w = 0;
  for (const double v : tickValues(s)) {
    w = std::max(w, textWidth(tickText(v, s.step), size));
  }
  return w;
}

std::vector<std::string> notesOf(const Try& t) {
  std::vector<std::string> notes = t.chart.notes;
  for (size_t i = 0; i < t.chart.marks.size(); ++i) {
    if (t.keyed[i]) {
      notes.push_back("\xe2\x97\x8f " + printable(t.chart.marks[i].label));
    }
  }
  return notes;
}

// The title, centred, from `top`; returns the bottom of its band.
double placeTitle(Try& t, double top) {
  const double size = 1.15 * t.f;
  for (const std::string& l : wrapped(printable(t.chart.title), size, t.width - 2 * t.pad())) {
    t.text(l, t.width / 2.0, top + kAscent * size, size, Anchor::Middle);
    top += t.line(size);
  }
  return top;
}

// A legend entry a line: a sample of the curve, then its name.
double placeListedLegend(Try& t, double top) {
  const double f = t.f;
  const double sample = 2 * f;
  const double gap = 0.4 * f;
  const double spacing = 1.2 * f;
  const double room = t.width - 2 * t.pad();
  struct Entry {
    std::string name;
    double width;
    size_t index;
  };
  std::vector<std::vector<Entry>> rows(1);
  double rowWidth = 0;
  for (size_t i = 0; i < t.chart.series.size(); ++i) {
    const std::string name = cut(printable(t.chart.series[i].name), f, room - sample - gap);
    const double w = sample + gap + textWidth(name, f);
    if (!rows.back().empty() && rowWidth + spacing + w > room) {
      rows.emplace_back();
      rowWidth = 0;
    }
    rowWidth += (rows.back().empty() ? 0 : spacing) + w;
    rows.back().push_back({name, w, i});
  }
  const size_t count = t.chart.series.size();
  for (const std::vector<Entry>& row : rows) {
    double total = 0;
    for (const Entry& e : row) {
      total += e.width + (&e == &row.front() ? 0 : spacing);
    }
    double x = (t.width - total) / 2;
    const double baseline = top + kAscent * f;
    for (const Entry& e : row) {
      const double mid = baseline - kHalfCapital * f;
      t.scene.lines.push_back({{{x, mid}, {x + sample, mid}}, curveColour(e.index, count), std::max(1.5, f / 7), false,
                               t.chart.series[e.index].dashed});
      t.text(e.name, x + sample + gap, baseline, f, Anchor::Start);
      x += e.width + spacing;
    }
    top += t.line(f);
  }
  return top;
}

// The compact legend: what the curves are, then the ordered colours as a bar from the
// first curve's name to the last one's.
double placeColourScale(Try& t, double top) {
  const double f = t.f;
  const double room = t.width - 2 * t.pad();
  const std::vector<ChartSeries>& series = t.chart.series;
  const std::string summary = printable(t.chart.seriesSummary);
  for (const std::string& l : wrapped(summary, f, room)) {
    t.text(l, t.width / 2.0, top + kAscent * f, f, Anchor::Middle);
    top += t.line(f);
  }
  const std::string first = cut(printable(series.front().name), f, room / 2 - 0.5 * f);
  const std::string last = cut(printable(series.back().name), f, room / 2 - 0.5 * f);
  const double gap = 0.5 * f;
  const double firstW = textWidth(first, f);
  const double lastW = textWidth(last, f);
  double bar = std::min(12 * f, room - firstW - lastW - 2 * gap);
  const bool oneLine = bar >= 3 * f;
  if (!oneLine) {
    bar = std::min(12 * f, room);
  }
  const double barHeight = 0.7 * f;
  const double total = oneLine ? firstW + gap + bar + gap + lastW : bar;
  const double left = (t.width - total) / 2;
  const double barLeft = oneLine ? left + firstW + gap : left;
  const double baseline = top + kAscent * f;
  const double barTop = baseline - kHalfCapital * f - barHeight / 2;
  const size_t n = series.size();
  for (size_t i = 0; i < n; ++i) {
    const double a = barLeft + bar * static_cast<double>(i) / static_cast<double>(n);
    const double b = barLeft + bar * static_cast<double>(i + 1) / static_cast<double>(n);
    t.scene.rects.push_back({{a, barTop, b, barTop + barHeight}, curveColour(i, n)});
  }
  if (oneLine) {
    t.text(first, left, baseline, f, Anchor::Start);
    t.text(last, barLeft + bar + gap, baseline, f, Anchor::Start);
    return top + t.line(f);
  }
  top += t.line(f);
  // The names under the bar's ends, each kept inside the image.
  const double nameBaseline = top + kAscent * f;
  t.text(first, std::max(t.pad(), barLeft), nameBaseline, f, Anchor::Start);
  t.text(last, std::min(t.width - t.pad(), barLeft + bar), nameBaseline, f, Anchor::End);
  return top + t.line(f);
}

double placeLegend(Try& t, double top) {
  if (t.chart.series.size() < 2) {
    return top;
  }
  return t.chart.series.size() <= kListedCurves ? placeListedLegend(t, top) : placeColourScale(t, top);
}

// A vertical scale's labels, at the left (anchor End) or the right (anchor Start).
void placeVerticalTicks(Try& t, const AxisScale& s, bool rightAxis) {
  const double f = t.f;
  const double tick = 0.35 * f;
  const double edge = rightAxis ? t.scene.plot.right : t.scene.plot.left;
  const double out = rightAxis ? 1 : -1;
  for (const double v : tickValues(s)) {
    const double y = t.py(v, rightAxis);
    t.segment({edge, y}, {edge + out * tick, y}, kInk, std::max(1.0, f / 14));
    t.text(tickText(v, s.step), edge + out * (tick + 0.25 * f), y + kHalfCapital * f, f,
           rightAxis ? Anchor::Start : Anchor::End);
  }
}

// A vertical axis's label, reading upwards, in the band that starts at `left`.
void placeVerticalLabel(Try& t, const std::vector<std::string>& lines, double left) {
  const double mid = (t.scene.plot.top + t.scene.plot.bottom) / 2;
  for (size_t k = 0; k < lines.size(); ++k) {
    t.text(lines[k], left + static_cast<double>(k) * t.line(t.f) + kAscent * t.f, mid, t.f, Anchor::Middle, true);
  }
}

void placeCurves(Try& t) {
  const size_t n = t.chart.series.size();
  const double w = std::max(1.5, t.f / 7);
  for (size_t i = 0; i < n; ++i) {
    const ChartSeries& s = t.chart.series[i];
    const Rgb colour = curveColour(i, n);
    const size_t points = std::min(s.x.size(), s.y.size());
    SceneLine run{{}, colour, w, true, s.dashed};
    const auto endRun = [&] {
      if (run.points.size() == 1) {
        t.scene.dots.push_back({run.points[0].x, run.points[0].y, 0.2 * t.f, colour});
      } else if (run.points.size() > 1) {
        t.scene.lines.push_back(run);
      }
      run.points.clear();
    };
    for (size_t k = 0; k < points; ++k) {
      if (drawable(s.x[k], s.y[k])) {
        run.points.push_back({t.px(s.x[k]), t.py(s.y[k], s.rightAxis)});
      } else {
        endRun();
      }
    }
    endRun();
  }
}

// Whether a label's box is clear: inside the plot, off every curve, dot and label.
bool clear(const Try& t, const Box& box) {
  const Box room = grown(t.scene.plot, -0.25 * t.f);
  if (!inside(box, room)) {
    return false;
  }
  const Box margin = grown(box, 0.15 * t.f);
  for (const SceneLine& l : t.scene.lines) {
    if (!l.curve) {
      continue;
    }
    for (size_t k = 1; k < l.points.size(); ++k) {
      if (segmentHits(l.points[k - 1], l.points[k], margin)) {
        return false;
      }
    }
  }
  for (const SceneDot& d : t.scene.dots) {
    if (overlaps(margin, {d.x - d.radius, d.y - d.radius, d.x + d.radius, d.y + d.radius})) {
      return false;
    }
  }
  return std::none_of(t.labelBoxes.begin(), t.labelBoxes.end(), [&](const Box& b) { return overlaps(margin, b); });
}

bool crossesCurve(const Try& t, ScenePoint a, ScenePoint b) {
  for (const SceneLine& l : t.scene.lines) {
    if (!l.curve) {
      continue;
    }
    for (size_t k = 1; k < l.points.size(); ++k) {
      if (segmentsCross(a, b, l.points[k - 1], l.points[k])) {
        return true;
      }
    }
  }
  return false;
}

// A mark's label: the nearest clear place around its dot, in eight directions and at
// growing distances; a label away from its dot is joined to it by a thin line.
bool placeMarkLabel(Try& t, const SceneDot& dot, const std::string& label) {
  const double size = 0.9 * t.f;
  const double w = textWidth(label, size);
  const double h = (kAscent + kDescent) * size;
  static constexpr int kDirections[8][2] = {{1, -1}, {1, 1}, {-1, -1}, {-1, 1}, {0, -1}, {0, 1}, {1, 0}, {-1, 0}};
  static constexpr double kDistances[] = {0.3, 0.9, 1.8, 3, 4.5, 6.5, 9};
  for (const double d : kDistances) {
    const double gap = dot.radius + d * t.f;
    for (const int* const dir : kDirections) {
      const double left = dir[0] > 0 ? dot.x + gap : dir[0] < 0 ? dot.x - gap - w : dot.x - w / 2;
      const double top = dir[1] > 0 ? dot.y + gap : dir[1] < 0 ? dot.y - gap - h : dot.y - h / 2;
      const Box box{left, top, left + w, top + h};
      if (!clear(t, box)) {
        continue;
      }
      // A label away from its dot has a leader, which crosses no curve either.
      std::optional<SceneLine> leader;
      if (d > 1) {
        const double nx = std::clamp(dot.x, box.left, box.right);
        const double ny = std::clamp(dot.y, box.top, box.bottom);
        const double len = std::hypot(nx - dot.x, ny - dot.y);
        const double from = dot.radius + 0.2 * t.f;
        if (len > from) {
          const ScenePoint start{dot.x + (nx - dot.x) * from / len, dot.y + (ny - dot.y) * from / len};
          leader = SceneLine{{start, {nx, ny}}, kLeader, std::max(1.0, t.f / 16), false};
          if (crossesCurve(t, start, {nx, ny})) {
            continue;
          }
        }
      }
      t.labelBoxes.push_back(box);
      t.text(label, left, top + kAscent * size, size, Anchor::Start);
      if (leader) {
        t.scene.lines.push_back(*leader);
      }
      return true;
    }
  }
  return false;
}

void placeMarks(Try& t) {
  std::vector<std::pair<size_t, SceneDot>> dots;
  for (size_t i = 0; i < t.chart.marks.size(); ++i) {
    const ChartMark& m = t.chart.marks[i];
    if (!drawable(m.x, m.y)) {
      continue;
    }
    const SceneDot dot{t.px(m.x), t.py(m.y, m.rightAxis), 0.3 * t.f, kInk};
    t.scene.dots.push_back(dot);
    dots.emplace_back(i, dot);
  }
  for (const auto& [i, dot] : dots) {
    if (!t.keyed[i] && !placeMarkLabel(t, dot, printable(t.chart.marks[i].label))) {
      t.unplaced.push_back(i);
    }
  }
}

// Every text inside the image and clear of every other.
bool textsApart(const Scene& scene) {
  const Box image{0, 0, static_cast<double>(scene.width), static_cast<double>(scene.height)};
  for (size_t i = 0; i < scene.texts.size(); ++i) {
    const Box a = textBox(scene.texts[i]);
    if (!inside(a, image)) {
      return false;
    }
    for (size_t k = i + 1; k < scene.texts.size(); ++k) {
      if (overlaps(a, textBox(scene.texts[k]))) {
        return false;
      }
    }
  }
  return true;
}

// The x scale with as many ticks as the labels leave room for.
std::optional<AxisScale> horizontalScale(const Chart& chart, double plotWidth, double f) {
  for (int ticks = std::clamp(static_cast<int>(plotWidth / (2 * f)), 1, 10); ticks >= 1; --ticks) {
    const AxisScale s = niceScale(xRange(chart), ticks);
    const double intervals = std::max(1.0, std::round((s.hi - s.lo) / s.step));
    if (plotWidth / intervals >= widest(s, f) + 0.8 * f) {
      return s;
    }
  }
  return std::nullopt;
}

// Lays the chart out at font size t.f; false when it does not fit.
bool layOut(Try& t) {
  const Chart& c = t.chart;
  const double f = t.f;
  const double pad = t.pad();
  Scene& scene = t.scene;
  scene.width = t.width;
  scene.height = t.height;
  scene.rects.push_back({{0, 0, static_cast<double>(t.width), static_cast<double>(t.height)}, kBackground});

  // Down from the top: the title, the legend, half a tick label's height.
  double top = placeTitle(t, pad);
  top = placeLegend(t, top + (c.title.empty() ? 0 : 0.2 * f));
  const double plotTop = top + 0.7 * f;

  // Up from the bottom: the notes, the x axis's label, its tick labels.
  const double noteSize = 0.9 * f;
  const std::vector<std::string> notes = notesOf(t);
  std::vector<std::string> noteLines;
  for (const std::string& n : notes) {
    for (const std::string& l : wrapped(printable(n), noteSize, t.width - 2 * pad)) {
      noteLines.push_back(l);
    }
  }
  const std::vector<std::string> xLabel = wrapped(printable(c.xLabel), f, t.width - 2 * pad);
  double bottom = t.height - pad - static_cast<double>(noteLines.size()) * t.line(noteSize) -
                  static_cast<double>(xLabel.size()) * t.line(f);
  const double xTickBand = 0.35 * f + 0.35 * f + t.line(f);
  const double plotBottom = bottom - xTickBand - (xLabel.empty() ? 0 : 0.2 * f);
  if (plotBottom - plotTop < 3 * f) {
    return false;
  }
  scene.plot.top = plotTop;
  scene.plot.bottom = plotBottom;
  const double plotHeight = plotBottom - plotTop;

  // The vertical scales: a label at least every 1.8 font sizes.
  const int yTicks = std::clamp(static_cast<int>(plotHeight / (1.8 * f)), 1, 10);
  t.right = usesRightAxis(c);
  t.y = niceScale(yRange(c, false), yTicks);
  t.y2 = niceScale(yRange(c, true), yTicks);
  const std::vector<std::string> yLabel = wrapped(printable(c.yLabel), f, plotHeight);
  const std::vector<std::string> y2Label = t.right ? wrapped(printable(c.y2Label), f, plotHeight) : std::vector<std::string>{};
  const double tickRoom = 0.35 * f + 0.25 * f;
  const double leftBand = static_cast<double>(yLabel.size()) * t.line(f) + (yLabel.empty() ? 0 : 0.3 * f) +
                          widest(t.y, f) + tickRoom;
  const double rightBand = t.right ? static_cast<double>(y2Label.size()) * t.line(f) +
                                         (y2Label.empty() ? 0 : 0.3 * f) + widest(t.y2, f) + tickRoom
                                   : 0;
  double plotLeft = pad + leftBand;
  double plotRight = t.width - pad - rightBand;
  std::optional<AxisScale> xs;
  // The end labels of the x scale are centred on the frame's corners: the frame gives
  // way to the halves that stick out.
  for (int pass = 0; pass < 2; ++pass) {
    xs = horizontalScale(c, plotRight - plotLeft, f);
    if (!xs) {
      return false;
    }
    const std::vector<double> ticks = tickValues(*xs);
    const double firstHalf = textWidth(tickText(ticks.front(), xs->step), f) / 2;
    const double lastHalf = textWidth(tickText(ticks.back(), xs->step), f) / 2;
    plotLeft = std::max(pad + leftBand, pad + firstHalf);
    plotRight = std::min(t.width - pad - rightBand, t.width - pad - lastHalf);
  }
  if (plotRight - plotLeft < 4 * f) {
    return false;
  }
  t.x = *xs;
  scene.plot.left = plotLeft;
  scene.plot.right = plotRight;

  // The shaded regions (clipped to the frame), the grid, the curves, the frame and the scales.
  for (const ChartRegion& r : c.shaded) {
    const double x0 = std::clamp(t.px(std::min(r.x0, r.x1)), plotLeft, plotRight);
    const double x1 = std::clamp(t.px(std::max(r.x0, r.x1)), plotLeft, plotRight);
    const double y0 = std::clamp(t.py(std::max(r.y0, r.y1), false), plotTop, plotBottom);
    const double y1 = std::clamp(t.py(std::min(r.y0, r.y1), false), plotTop, plotBottom);
    if (x1 > x0 && y1 > y0) scene.rects.push_back({{x0, y0, x1, y1}, kShade});
  }
  const double thin = std::max(1.0, f / 16);
  const double frame = std::max(1.0, f / 14);
  for (const double v : tickValues(t.x)) {
    t.segment({t.px(v), plotTop}, {t.px(v), plotBottom}, kGrid, thin);
  }
  for (const double v : tickValues(t.y)) {
    t.segment({plotLeft, t.py(v, false)}, {plotRight, t.py(v, false)}, kGrid, thin);
  }
  placeCurves(t);
  scene.lines.push_back({{{plotLeft, plotTop}, {plotRight, plotTop}, {plotRight, plotBottom}, {plotLeft, plotBottom},
                          {plotLeft, plotTop}},
                         kInk,
                         frame,
                         false});
  for (const double v : tickValues(t.x)) {
    t.segment({t.px(v), plotBottom}, {t.px(v), plotBottom + 0.35 * f}, kInk, frame);
    t.text(tickText(v, t.x.step), t.px(v), plotBottom + 0.7 * f + kAscent * f, f, Anchor::Middle);
  }
  placeVerticalTicks(t, t.y, false);
  if (t.right) {
    placeVerticalTicks(t, t.y2, true);
  }
  placeVerticalLabel(t, yLabel, pad);
  placeVerticalLabel(t, y2Label, t.width - pad - static_cast<double>(y2Label.size()) * t.line(f));

  // The x axis's label, centred under the plot as far as the image allows, then the notes.
  double row = plotBottom + xTickBand + (xLabel.empty() ? 0 : 0.2 * f);
  for (const std::string& l : xLabel) {
    const double half = textWidth(l, f) / 2;
    const double centre = std::clamp((plotLeft + plotRight) / 2, pad + half, t.width - pad - half);
    t.text(l, centre, row + kAscent * f, f, Anchor::Middle);
    row += t.line(f);
  }
  for (const std::string& l : noteLines) {
    t.text(l, pad, row + kAscent * noteSize, noteSize, Anchor::Start);
    row += t.line(noteSize);
  }
  placeMarks(t);
  return textsApart(scene);
}

}  // namespace

double textWidth(const std::string& text, double size) {
  double thousandths = 0;
  for (const std::string& c : characters(text)) {
    const auto code = static_cast<unsigned char>(c[0]);
    thousandths += c.size() == 1 && code >= 0x20 && code < 0x7F ? kAdvance[code - 0x20] : 1000;
  }
  return thousandths * size / 1000;
}

Box textBox(const SceneText& t) {
  const double w = textWidth(t.text, t.size);
  const double start = t.anchor == Anchor::Start ? 0 : t.anchor == Anchor::Middle ? -w / 2 : -w;
  if (!t.vertical) {
    return {t.x + start, t.y - kAscent * t.size, t.x + start + w, t.y + kDescent * t.size};
  }
  // Read upwards: the text runs towards smaller y, its glyphs stand to the left.
  return {t.x - kAscent * t.size, t.y - start - w, t.x + kDescent * t.size, t.y - start};
}

Rgb curveColour(size_t index, size_t count) {
  if (count <= kListedCurves) {
    return kListed[index % kListedCurves];
  }
  const double at = static_cast<double>(index) / static_cast<double>(count - 1) * (kOrdered.size() - 1);
  const size_t low = std::min(static_cast<size_t>(at), kOrdered.size() - 2);
  return mixed(kOrdered[low], kOrdered[low + 1], at - static_cast<double>(low));
}

std::string imageSizeProblem(int width, int height) {
  if (width >= kSmallestImageWidth && height >= kSmallestImageHeight && width <= kLargestImageSide &&
      height <= kLargestImageSide)
    return "";
  return "an image is " + std::to_string(kSmallestImageWidth) + "x" + std::to_string(kSmallestImageHeight) + " to " +
         std::to_string(kLargestImageSide) + "x" + std::to_string(kLargestImageSide) + " pixels, not " +
         std::to_string(width) + "x" + std::to_string(height);
}

Scene layOutChart(const Chart& chart, int width, int height) {
  const double start = std::clamp(std::min(width, height * 4 / 3) / 50.0, 10.0, kLargestFont);
  std::optional<Scene> smallest;
  // The sizes tried, each kFontStep of the one before, down to kSmallestFont.
  const int sizes = 1 + static_cast<int>(std::floor(std::log(kSmallestFont / start) / std::log(kFontStep)));
  for (int k = 0; k < sizes; ++k) {
    const double f = start * std::pow(kFontStep, k);
    std::vector<bool> keyed(chart.marks.size(), false);
    // A label that finds no room in the plot is written under it, and the layout is
    // done again with the room that takes.
    for (size_t round = 0; round <= chart.marks.size(); ++round) {
      Try t{chart, width, height, f, keyed, {}, {}, {}, {}, {}, false, {}};
      const bool fits = layOut(t);
      if (fits && t.unplaced.empty()) {
        return t.scene;
      }
      smallest = std::move(t.scene);
      if (!fits) {
        break;
      }
      for (const size_t i : t.unplaced) {
        keyed[i] = true;
      }
    }
  }
  return smallest ? *smallest : Scene{width, height, {}, {}, {}, {}, {}};
}

}  // namespace korvane
