// Reading the SVG that PLplot's cairo device writes: its element structure and the
// stroked polylines of the drawing, for the tests of the charts.
#pragma once

#include <algorithm>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace korvane::test {

// The element structure: every element closed in order, one root. Attribute values
// hold no '>' in what cairo writes, so a tag ends at the first '>'.
inline bool wellFormed(const std::string& xml, std::string& why) {
  std::vector<std::string> open;
  int roots = 0;
  for (size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
    if (xml.compare(at, 2, "<?") == 0 || xml.compare(at, 4, "<!--") == 0) {
      continue;
    }
    const size_t end = xml.find('>', at);
    if (end == std::string::npos) {
      why = "a tag without its end at " + std::to_string(at);
      return false;
    }
    const std::string tag = xml.substr(at + 1, end - at - 1);
    if (tag.front() == '/') {
      if (open.empty() || open.back() != tag.substr(1)) {
        why = "</" + tag.substr(1) + "> closes " + (open.empty() ? "nothing" : open.back());
        return false;
      }
      open.pop_back();
      continue;
    }
    if (open.empty()) {
      ++roots;
    }
    if (tag.back() != '/') {
      open.push_back(tag.substr(0, tag.find_first_of(" \t\n")));
    }
  }
  why = open.empty() ? "" : "<" + open.back() + "> never closed";
  return open.empty() && roots == 1;
}

struct Polyline {
  std::string stroke;
  std::vector<std::pair<double, double>> points;
};

// The stroked polylines of the drawing (not the glyphs, which cairo keeps in <defs>):
// cairo writes a PLplot line as one <path> whose data is "M x y L x y L x y ...".
inline std::vector<Polyline> polylines(const std::string& svg) {
  const size_t defsEnd = svg.find("</defs>");
  const std::string drawing = svg.substr(defsEnd == std::string::npos ? 0 : defsEnd);
  static const std::regex kPath(R"re(<path style="([^"]*)" d="([^"]*)")re");
  static const std::regex kStroke(R"re(stroke:(rgb\([^)]*\)))re");
  std::vector<Polyline> lines;
  for (std::sregex_iterator it(drawing.begin(), drawing.end(), kPath), end; it != end; ++it) {
    const std::string style = (*it)[1];
    std::istringstream data((*it)[2]);
    Polyline polyline;
    std::smatch stroke;
    if (std::regex_search(style, stroke, kStroke)) {
      polyline.stroke = stroke[1];
    }
    std::string command;
    bool onlyLines = true;
    double x = 0;
    double y = 0;
    while (data >> command) {
      if ((command == "M" && polyline.points.empty()) || command == "L") {
        data >> x >> y;
        polyline.points.emplace_back(x, y);
      } else {
        onlyLines = false;
        break;
      }
    }
    if (onlyLines && style.find("fill:none") != std::string::npos) {
      lines.push_back(polyline);
    }
  }
  return lines;
}

// The curves: the polylines of more than two points (axes, ticks, grid lines and the
// legend's samples are single segments).
inline std::vector<Polyline> curves(const std::string& svg) {
  std::vector<Polyline> all = polylines(svg);
  std::vector<Polyline> out;
  std::copy_if(all.begin(), all.end(), std::back_inserter(out),
               [](const Polyline& p) { return p.points.size() > 2; });
  return out;
}

}  // namespace korvane::test
