// The PNG and PDF images of a chart, drawn by PLplot's cairo devices from the laid-out
// Scene, and the SVG image, written from the same Scene.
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

#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "chart/chart.h"
#include "chart/chart_layout.h"
#include "chart/chart_svg.h"

namespace korvane {

namespace {

constexpr const char* kDevices[] = {"svgcairo", "pngcairo", "pdfcairo"};
// The colour of the shape being drawn is set into this entry of the colour map.
constexpr PLINT kPen = 1;
// The cairo devices draw a character height of h millimetres with an em of h / 0.75
// millimetres (they take the height in points and draw it in pixels).
constexpr PLFLT kEmPerHeight = 0.75;
// A dot is drawn as a polygon of this many sides.
constexpr int kDotSides = 24;

// One shape of the scene in PLplot's terms: world coordinates are the image's pixels
// with y upwards.
struct Shape {
  enum class Kind { Fill, Line, Text } kind = Kind::Line;
  std::vector<PLFLT> x, y;
  Rgb colour;
  PLFLT width = 1;
  bool dashed = false;
  std::string text;  // '#' doubled: it starts PLplot's text escapes
  PLFLT dx = 1, dy = 0, just = 0;
  PLFLT size = 12;  // the em in pixels
};

struct Plan {
  const char* device = "pngcairo";
  PLINT width = 0;
  PLINT height = 0;
  FILE* out = nullptr;
  std::vector<Shape> shapes;
};

// Longer texts are cut (at a character's start): PLplot copies a text it refuses into
// its message buffer, which must hold it.
constexpr size_t kLongestText = 400;

std::string escaped(const std::string& text) {
  std::string clean = text;
  if (clean.size() > kLongestText) {
    size_t cut = kLongestText;
    while (cut > 0 && isUtf8Continuation(clean[cut])) {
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

Shape fill(const std::vector<ScenePoint>& points, Rgb colour, double height) {
  Shape s;
  s.kind = Shape::Kind::Fill;
  s.colour = colour;
  for (const ScenePoint& p : points) {
    s.x.push_back(p.x);
    s.y.push_back(height - p.y);
  }
  return s;
}

Plan planOf(const Scene& scene, ImageFormat format) {
  Plan plan;
  plan.device = kDevices[static_cast<size_t>(format)];
  plan.width = scene.width;
  plan.height = scene.height;
  const double h = scene.height;
  for (const SceneRect& r : scene.rects) {
    const Box& b = r.box;
    plan.shapes.push_back(fill({{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}}, r.fill, h));
  }
  for (const SceneLine& l : scene.lines) {
    Shape s;
    s.colour = l.colour;
    s.width = l.width;
    s.dashed = l.dashed;
    for (const ScenePoint& p : l.points) {
      s.x.push_back(p.x);
      s.y.push_back(h - p.y);
    }
    plan.shapes.push_back(std::move(s));
  }
  for (const SceneDot& d : scene.dots) {
    std::vector<ScenePoint> ring;
    for (int k = 0; k < kDotSides; ++k) {
      const double a = 2 * std::numbers::pi * k / kDotSides;
      ring.push_back({d.x + d.radius * std::cos(a), d.y + d.radius * std::sin(a)});
    }
    plan.shapes.push_back(fill(ring, d.colour, h));
  }
  for (const SceneText& t : scene.texts) {
    // PLplot places a text by the point half a capital's height above its baseline.
    constexpr double kHalfCapital = 0.36;
    Shape s;
    s.kind = Shape::Kind::Text;
    s.colour = t.colour;
    s.text = escaped(t.text);
    s.size = t.size;
    s.just = t.anchor == Anchor::Start ? 0 : t.anchor == Anchor::Middle ? 0.5 : 1;
    if (t.vertical) {
      s.dx = 0;
      s.dy = 1;
      s.x.push_back(t.x - kHalfCapital * t.size);
      s.y.push_back(h - t.y);
    } else {
      s.x.push_back(t.x);
      s.y.push_back(h - (t.y - kHalfCapital * t.size));
    }
    plan.shapes.push_back(std::move(s));
  }
  return plan;
}

// Where PLplot puts the message of a refused call (its own text and one of ours, cut
// to kLongestText); the reason itself comes through onPlplotAbort.
PLINT gErrorCode = 0;
char gErrorText[4 * kLongestText];

// ---- The drawing: from here to drawChart, nothing that needs destroying is held. ----

void drawShape(const Shape& s, PLFLT millimetresPerPixel) {
  plscol0(kPen, s.colour.r, s.colour.g, s.colour.b);
  plcol0(kPen);
  const auto n = static_cast<PLINT>(s.x.size());
  switch (s.kind) {
    case Shape::Kind::Fill:
      plfill(n, s.x.data(), s.y.data());
      break;
    case Shape::Kind::Line:
      plwidth(s.width);
      pllsty(s.dashed ? 3 : 1);  // PLplot's third line style is a dash
      plline(n, s.x.data(), s.y.data());
      pllsty(1);
      break;
    case Shape::Kind::Text:
      plschr(s.size * millimetresPerPixel * kEmPerHeight, 1.0);
      plptex(s.x[0], s.y[0], s.dx, s.dy, s.just, s.text.c_str());
      break;
  }
}

void drawChart(const Plan& plan) {
  PLINT stream = 0;
  plmkstrm(&stream);
  // PLplot writes the message of a refused call here, and not on stderr.
  plsError(&gErrorCode, gErrorText);
  plsdev(plan.device);
  plsfile(plan.out);
  plspage(0, 0, plan.width, plan.height, 0, 0);
  plscol0(0, 255, 255, 255);
  plinit();
  pladv(0);
  plvpor(0, 1, 0, 1);
  plwind(0, plan.width, 0, plan.height);
  PLFLT xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  plgspa(&xmin, &xmax, &ymin, &ymax);
  const PLFLT millimetresPerPixel = (xmax - xmin) / plan.width;
  for (const Shape& s : plan.shapes) {
    drawShape(s, millimetresPerPixel);
  }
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

std::string drawChartImage(const Chart& chart, ImageFormat format, int width, int height,
                           std::string& bytes) {
  if (std::string problem = imageSizeProblem(width, height); !problem.empty()) return problem;
  const Scene scene = layOutChart(chart, width, height);
  if (format == ImageFormat::Svg) {
    bytes = svgOf(scene);
    return "";
  }
  Plan plan = planOf(scene, format);
  Sink sink;
  bool failed = false;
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
    failed = !drawn || gReason[0] != '\0' || sink.bytes.empty();
  }
  // The drawing library's own message names its functions, not the chart: the reason
  // says what could not be made.
  if (failed) {
    return std::string("cannot draw the ") + (format == ImageFormat::Png ? "PNG" : "PDF") + " image of " +
           std::to_string(width) + "x" + std::to_string(height) + " pixels";
  }
  bytes = std::move(sink.bytes);
  return "";
}

std::string writeChartImage(const Chart& chart, ImageFormat format, const std::string& path,
                            int width, int height) {
  std::string bytes;
  const std::string reason = drawChartImage(chart, format, width, height, bytes);
  return reason.empty() ? writeFile(path, bytes) : reason;
}

}  // namespace korvane
