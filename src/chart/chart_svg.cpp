// A Scene as SVG text: the image's size in pixels, the shapes as they are, and every
// text a <text> element in the font the layout measured with, so a reader can search
// and select the chart's words.
#include "chart/chart_svg.h"

#include <cstdio>

namespace korvane {

namespace {

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

std::string colour(Rgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

std::string xmlEscaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c; break;
    }
  }
  return out;
}

const char* anchorName(Anchor a) {
  return a == Anchor::Start ? "start" : a == Anchor::Middle ? "middle" : "end";
}

}  // namespace

std::string svgOf(const Scene& scene) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const std::string w = std::to_string(scene.width);
  const std::string h = std::to_string(scene.height);
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w +
         " " + h + "\">\n";
  for (const SceneRect& r : scene.rects) {
    out += "<rect x=\"" + number(r.box.left) + "\" y=\"" + number(r.box.top) + "\" width=\"" +
           number(r.box.right - r.box.left) + "\" height=\"" + number(r.box.bottom - r.box.top) + "\" fill=\"" +
           colour(r.fill) + "\"/>\n";
  }
  for (const SceneLine& l : scene.lines) {
    out += "<polyline";
    if (l.curve) {
      out += " class=\"curve\"";
    }
    out += " fill=\"none\" stroke=\"" + colour(l.colour) + "\" stroke-width=\"" + number(l.width) +
           "\" stroke-linejoin=\"round\"" + (l.dashed ? " stroke-dasharray=\"" + number(4 * l.width) + "\"" : "") +
           " points=\"";
    for (size_t i = 0; i < l.points.size(); ++i) {
      out += (i == 0 ? "" : " ") + number(l.points[i].x) + "," + number(l.points[i].y);
    }
    out += "\"/>\n";
  }
  for (const SceneDot& d : scene.dots) {
    out += "<circle cx=\"" + number(d.x) + "\" cy=\"" + number(d.y) + "\" r=\"" + number(d.radius) + "\" fill=\"" +
           colour(d.colour) + "\"/>\n";
  }
  for (const SceneText& t : scene.texts) {
    out += "<text x=\"" + number(t.x) + "\" y=\"" + number(t.y) + "\" font-family=\"" + kFontFamily +
           ", sans-serif\" font-size=\"" + number(t.size) + "\" text-anchor=\"" + anchorName(t.anchor) + "\" fill=\"" +
           colour(t.colour) + "\"";
    if (t.vertical) {
      out += " transform=\"rotate(-90 " + number(t.x) + " " + number(t.y) + ")\"";
    }
    out += ">" + xmlEscaped(t.text) + "</text>\n";
  }
  return out + "</svg>\n";
}

}  // namespace korvane
