// The image files of a chart, drawn by PLplot's cairo devices.
//
// PLplot keeps its state in globals and ends the process (exit) on an error unless its
// exit handler never returns. So: one chart at a time (a mutex); each chart has a
// stream of its own, made and ended here; the exit handler jumps back out of the
// drawing (longjmp) and the drawing is then ended here. A jump may skip only frames
// with nothing to destroy, so everything the drawing needs is prepared first (a
// Plan), and the drawing itself holds plain values and pointers only. PLplot writes
// into memory (a cookie stream); the file is written here, so an unwritable path or a
// full disk is an error text and never a half-written image.
#include <plplot.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "chart/chart_scale.h"

namespace korvane {

namespace {

// The colour map: 0 the background, 1 the axes and texts, 2 the grid, then the curves.
struct Rgb {
  PLINT r, g, b;
};
constexpr Rgb kColours[] = {
    {255, 255, 255}, {0, 0, 0},     {215, 215, 215}, {0, 90, 181}, {220, 50, 32},
    {0, 140, 60},    {230, 130, 0}, {120, 60, 170},  {0, 150, 160},
};
constexpr PLINT kInk = 1;
constexpr PLINT kGrid = 2;
constexpr PLINT kFirstCurve = 3;
constexpr PLINT kCurveColours = static_cast<PLINT>(std::size(kColours)) - kFirstCurve;

PLINT curveColour(size_t index) {
  return kFirstCurve + static_cast<PLINT>(index % static_cast<size_t>(kCurveColours));
}

constexpr const char* kDevices[] = {"svgcairo", "pngcairo", "pdfcairo"};
constexpr int kSmallest = 64;
constexpr int kLargest = 10000;
constexpr double kCurveWidth = 2.0;
// U+25CF, a filled circle, drawn as text so that it is a glyph and not a polyline.
constexpr const char* kMarkSymbol = "\xe2\x97\x8f";
// A curve's point that has no neighbour to join: the mark's circle, smaller.
constexpr PLFLT kPointScale = 0.6;

// One unbroken stretch of a curve: a curve is broken where a point is not finite.
struct Run {
  std::vector<PLFLT> x;
  std::vector<PLFLT> y;
  PLINT colour = kFirstCurve;
  bool rightAxis = false;
};

struct Mark {
  PLFLT x = 0;
  PLFLT y = 0;
  std::string label;
  bool rightAxis = false;
  bool labelLeft = false;  // near the right edge the label goes on the left
};

struct Legend {
  std::vector<std::string> texts;
  std::vector<const char*> textPointers;
  std::vector<PLINT> options, textColours, lineColours, lineStyles;
  std::vector<PLFLT> lineWidths;
  PLINT columns = 1;
  PLINT rows = 0;
};

// The legend stands in rows above the plot, under the title, where it hides no curve:
// an entry about every 200 pixels across, at most four.
constexpr int kLegendEntryWidth = 200;
constexpr PLINT kLegendColumns = 4;
constexpr PLFLT kLegendRowHeight = 1.8;  // in character heights

// The steps the tick labels are written with; PLplot hands this to tickLabel.
struct TickSteps {
  PLFLT x = 1;
  PLFLT y = 1;
};

struct Plan {
  const char* device = "svgcairo";
  PLINT width = 0;
  PLINT height = 0;
  FILE* out = nullptr;
  std::string title, xLabel, yLabel, y2Label;
  AxisScale x, y, y2;
  bool rightAxis = false;
  std::vector<Run> runs;
  std::vector<Mark> marks;
  Legend legend;
  TickSteps leftSteps, rightSteps;
};

// Longer texts are cut (at a character's start): PLplot copies a text it refuses into
// its message buffer, which must hold it.
constexpr size_t kLongestText = 400;

// A text as PLplot is given it: printable, valid UTF-8 (PLplot refuses any other) and
// not too long; '#' starts PLplot's text escapes, so a literal one is written twice.
std::string escaped(const std::string& text) {
  std::string clean = printable(text);
  if (clean.size() > kLongestText) {
    size_t cut = kLongestText;
    while (cut > 0 && (static_cast<unsigned char>(clean[cut]) & 0xC0) == 0x80) {
      --cut;
    }
    clean.resize(cut);
  }
  std::string out;
  for (const char c : clean) {
    out += c;
    if (c == '#') {
      out += '#';
    }
  }
  return out;
}

std::vector<Run> curveRuns(const ChartSeries& series, PLINT colour) {
  std::vector<Run> runs;
  Run run;
  run.colour = colour;
  run.rightAxis = series.rightAxis;
  const size_t n = std::min(series.x.size(), series.y.size());
  for (size_t i = 0; i <= n; ++i) {
    if (i < n && drawable(series.x[i], series.y[i])) {
      run.x.push_back(series.x[i]);
      run.y.push_back(series.y[i]);
    } else if (!run.x.empty()) {
      runs.push_back(run);
      run.x.clear();
      run.y.clear();
    }
  }
  return runs;
}

Legend legendOf(const Chart& chart, int width) {
  Legend legend;
  for (size_t i = 0; i < chart.series.size(); ++i) {
    legend.texts.push_back(escaped(chart.series[i].name));
    legend.options.push_back(PL_LEGEND_LINE);
    legend.textColours.push_back(kInk);
    legend.lineColours.push_back(curveColour(i));
    legend.lineStyles.push_back(1);
    legend.lineWidths.push_back(kCurveWidth);
  }
  for (const std::string& text : legend.texts) {
    legend.textPointers.push_back(text.c_str());
  }
  const auto count = static_cast<PLINT>(legend.texts.size());
  legend.columns = std::clamp(std::min(count, width / kLegendEntryWidth), 1, kLegendColumns);
  legend.rows = count == 0 ? 0 : (count + legend.columns - 1) / legend.columns;
  return legend;
}

Plan planOf(const Chart& chart, ImageFormat format, int width, int height) {
  Plan plan;
  plan.device = kDevices[static_cast<size_t>(format)];
  plan.width = width;
  plan.height = height;
  plan.title = escaped(chart.title);
  plan.xLabel = escaped(chart.xLabel);
  plan.yLabel = escaped(chart.yLabel);
  plan.y2Label = escaped(chart.y2Label);
  plan.rightAxis = usesRightAxis(chart);
  // About one tick every 100 pixels, as many as a reader takes in.
  plan.x = niceScale(xRange(chart), std::clamp(width / 100, 3, 10));
  plan.y = niceScale(yRange(chart, false), std::clamp(height / 80, 3, 10));
  plan.y2 = niceScale(yRange(chart, true), std::clamp(height / 80, 3, 10));
  plan.leftSteps = {plan.x.step, plan.y.step};
  plan.rightSteps = {plan.x.step, plan.y2.step};
  for (size_t i = 0; i < chart.series.size(); ++i) {
    for (Run& run : curveRuns(chart.series[i], curveColour(i))) {
      plan.runs.push_back(std::move(run));
    }
  }
  for (const ChartMark& m : chart.marks) {
    if (drawable(m.x, m.y)) {
      const bool nearRight = (m.x - plan.x.lo) / (plan.x.hi - plan.x.lo) > 0.7;
      plan.marks.push_back({m.x, m.y, escaped(m.label), m.rightAxis, nearRight});
    }
  }
  plan.legend = legendOf(chart, width);
  return plan;
}

// The tick labels, written as the terminal chart writes them.
extern "C" void tickLabel(PLINT axis, PLFLT value, char* label, PLINT length, PLPointer data) {
  const auto* steps = static_cast<const TickSteps*>(data);
  const double step = axis == PL_X_AXIS ? steps->x : steps->y;
  const std::string text = tickText(value, step);
  std::snprintf(label, static_cast<size_t>(length), "%s", text.c_str());
}

// Where PLplot puts the message of a refused call (its own text and one of ours, cut
// to kLongestText); the reason itself comes through onPlplotAbort.
PLINT gErrorCode = 0;
char gErrorText[4 * kLongestText];

// ---- The drawing: from here to drawChart, nothing that needs destroying is held. ----

void drawMarks(const Plan& plan) {
  for (const Mark& m : plan.marks) {
    const AxisScale& ys = m.rightAxis ? plan.y2 : plan.y;
    plwind(plan.x.lo, plan.x.hi, ys.lo, ys.hi);
    PLFLT x = m.x;
    PLFLT y = m.y;
    plcol0(kInk);
    plstring(1, &x, &y, kMarkSymbol);
    const PLFLT dx = (plan.x.hi - plan.x.lo) * 0.015 * (m.labelLeft ? -1 : 1);
    const PLFLT dy = (ys.hi - ys.lo) * 0.025;
    plptex(x + dx, y + dy, 1, 0, m.labelLeft ? 1.0 : 0.0, m.label.c_str());
  }
}

void drawLegend(const Plan& plan) {
  const Legend& l = plan.legend;
  if (l.texts.empty()) {
    return;
  }
  PLFLT legendWidth = 0;
  PLFLT legendHeight = 0;
  plwidth(1);
  pllegend(&legendWidth, &legendHeight, PL_LEGEND_ROW_MAJOR,
           PL_POSITION_TOP | PL_POSITION_OUTSIDE | PL_POSITION_VIEWPORT, 0, 0.01, 0.06, 0, kInk,
           1, l.rows, l.columns, static_cast<PLINT>(l.texts.size()), l.options.data(), 1.0, 0.9,
           kLegendRowHeight, 0.0, l.textColours.data(), l.textPointers.data(),
           nullptr, nullptr, nullptr, nullptr, l.lineColours.data(), l.lineStyles.data(),
           l.lineWidths.data(), nullptr, nullptr, nullptr, nullptr);
}

// The standard viewport, with room on the right for a right-hand axis (as much as the
// left-hand one has) and above for the legend's rows.
void placeViewport(const Plan& plan) {
  plvsta();
  PLFLT xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  plgvpd(&xmin, &xmax, &ymin, &ymax);
  PLFLT charDefault = 0, charHeight = 0;
  plgchr(&charDefault, &charHeight);
  PLFLT pageXmin = 0, pageXmax = 0, pageYmin = 0, pageYmax = 0;
  plgspa(&pageXmin, &pageXmax, &pageYmin, &pageYmax);
  const PLFLT legendHeight =
      static_cast<PLFLT>(plan.legend.rows) * kLegendRowHeight * charHeight / (pageYmax - pageYmin);
  plvpor(xmin, plan.rightAxis ? 1 - xmin : xmax, ymin, ymax - legendHeight);
}

void drawAxes(const Plan& plan) {
  placeViewport(plan);
  plwind(plan.x.lo, plan.x.hi, plan.y.lo, plan.y.hi);
  plcol0(kGrid);
  plbox("g", plan.x.step, 0, "g", plan.y.step, 0);
  plcol0(kInk);
  plslabelfunc(tickLabel, const_cast<TickSteps*>(&plan.leftSteps));
  plbox("bcnost", plan.x.step, 0, plan.rightAxis ? "bnostv" : "bcnostv", plan.y.step, 0);
  pllab(plan.xLabel.c_str(), plan.yLabel.c_str(), "");
  plmtex("t", 2.0 + static_cast<PLFLT>(plan.legend.rows) * kLegendRowHeight, 0.5, 0.5,
         plan.title.c_str());
  if (plan.rightAxis) {
    plwind(plan.x.lo, plan.x.hi, plan.y2.lo, plan.y2.hi);
    plslabelfunc(tickLabel, const_cast<TickSteps*>(&plan.rightSteps));
    plbox("", 0, 0, "cmostv", plan.y2.step, 0);
    plmtex("r", 5.0, 0.5, 0.5, plan.y2Label.c_str());
  }
  plslabelfunc(nullptr, nullptr);
}

void drawChart(const Plan& plan) {
  PLINT stream = 0;
  plmkstrm(&stream);
  // PLplot writes the message of a refused call here, and not on stderr.
  plsError(&gErrorCode, gErrorText);
  plsdev(plan.device);
  plsfile(plan.out);
  plspage(0, 0, plan.width, plan.height, 0, 0);
  for (size_t i = 0; i < std::size(kColours); ++i) {
    plscol0(static_cast<PLINT>(i), kColours[i].r, kColours[i].g, kColours[i].b);
  }
  plinit();
  pladv(0);
  drawAxes(plan);
  plwidth(kCurveWidth);
  for (const Run& run : plan.runs) {
    const AxisScale& ys = run.rightAxis ? plan.y2 : plan.y;
    plwind(plan.x.lo, plan.x.hi, ys.lo, ys.hi);
    plcol0(run.colour);
    if (run.x.size() == 1) {
      // A point alone makes no line: it is shown as a dot of the curve's colour.
      plschr(0, kPointScale);
      plstring(1, run.x.data(), run.y.data(), kMarkSymbol);
      plschr(0, 1);
    } else {
      plline(static_cast<PLINT>(run.x.size()), run.x.data(), run.y.data());
    }
  }
  plwidth(1);
  drawMarks(plan);
  plwind(plan.x.lo, plan.x.hi, plan.y.lo, plan.y.hi);
  drawLegend(plan);
  plend1();
}

// ---- PLplot's errors ----

std::jmp_buf* gEscape = nullptr;
char gReason[256];

void keepReason(const char* message) {
  if (gReason[0] == '\0' && message != nullptr) {
    std::snprintf(gReason, sizeof gReason, "%s", message);
    // PLplot's messages may end in a line feed; the reason is one line.
    gReason[std::strcspn(gReason, "\n")] = '\0';
  }
}

// Called by PLplot in place of ending the process; it never returns to PLplot.
extern "C" int onPlplotExit(const char* message) {
  keepReason(message);
  if (gEscape != nullptr) {
    std::longjmp(*gEscape, 1);
  }
  return 1;
}

// A call PLplot refused (and skipped): remembered, and the chart counts as failed.
extern "C" void onPlplotAbort(const char* message) { keepReason(message); }

// Draws the plan; false when PLplot stopped on an error.
bool drawGuarded(const Plan& plan) {
  std::jmp_buf escape;
  gEscape = &escape;
  if (setjmp(escape) == 0) {
    drawChart(plan);
    gEscape = nullptr;
    return true;
  }
  // The drawing stopped inside PLplot: end the stream as PLplot itself would, and if
  // that fails too, leave the stream as it is.
  if (setjmp(escape) == 0) {
    plend1();
  }
  gEscape = nullptr;
  return false;
}

// ---- The output: PLplot writes into memory through a stream of our own. ----

struct Sink {
  std::string bytes;
  bool closed = false;
};

extern "C" ssize_t sinkWrite(void* cookie, const char* data, size_t size) {
  static_cast<Sink*>(cookie)->bytes.append(data, size);
  return static_cast<ssize_t>(size);
}

extern "C" int sinkClose(void* cookie) {
  static_cast<Sink*>(cookie)->closed = true;
  return 0;
}

std::string writeFile(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return "cannot write " + path + ": " + std::strerror(errno);
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int writeErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    const std::string reason = std::strerror(written ? errno : writeErrno);
    std::remove(path.c_str());
    return "cannot write " + path + ": " + reason;
  }
  return "";
}

std::mutex gPlplotLock;

}  // namespace

std::string writeChartImage(const Chart& chart, ImageFormat format, const std::string& path,
                            int width, int height) {
  if (width < kSmallest || height < kSmallest || width > kLargest || height > kLargest) {
    return "an image is " + std::to_string(kSmallest) + " to " + std::to_string(kLargest) +
           " pixels wide and high, not " + std::to_string(width) + "x" + std::to_string(height);
  }
  Plan plan = planOf(chart, format, width, height);
  Sink sink;
  std::string reason;
  {
    const std::lock_guard<std::mutex> lock(gPlplotLock);
    plan.out = fopencookie(&sink, "w", {nullptr, sinkWrite, nullptr, sinkClose});
    if (plan.out == nullptr) {
      return "cannot draw the chart: " + std::string(std::strerror(errno));
    }
    gReason[0] = '\0';
    plsexit(onPlplotExit);
    plsabort(onPlplotAbort);
    const bool drawn = drawGuarded(plan);
    // PLplot closes its output when the stream ends; after an error it may not have.
    if (!sink.closed) {
      std::fclose(plan.out);
    }
    if (!drawn || gReason[0] != '\0') {
      reason = "PLplot could not draw the chart: ";
      reason += gReason[0] != '\0' ? gReason : "unknown error";
    }
  }
  if (!reason.empty()) {
    return reason;
  }
  if (sink.bytes.empty()) {
    return "PLplot could not draw the chart: no output";
  }
  return writeFile(path, sink.bytes);
}

}  // namespace korvane
