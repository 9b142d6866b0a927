// Reading the SVG of a chart: its element structure, the polylines of the drawing and
// its texts, for the tests of the charts.
#pragma once

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace korvane::test {

// The element structure: every element closed in order, one root. Attribute values
// hold no '>' in what the charts write, so a tag ends at the first '>'.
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
  bool curve = false;  // a curve of the chart (class "curve"), not the frame or the grid
  std::vector<std::pair<double, double>> points;
};

// The value of attribute `name` in the tag `tag`, or "".
inline std::string attribute(const std::string& tag, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const size_t at = tag.find(key);
  if (at == std::string::npos) {
    return "";
  }
  const size_t from = at + key.size();
  return tag.substr(from, tag.find('"', from) - from);
}

// Every element `name` of the SVG as its start tag's text, and its content up to the
// element's end (for <text>).
inline std::vector<std::pair<std::string, std::string>> elements(const std::string& svg, const std::string& name) {
  std::vector<std::pair<std::string, std::string>> out;
  const std::string open = "<" + name + " ";
  for (size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
    const size_t end = svg.find('>', at);
    const std::string tag = svg.substr(at, end - at + 1);
    std::string content;
    if (tag[tag.size() - 2] != '/') {
      const size_t close = svg.find("</" + name + ">", end);
      content = svg.substr(end + 1, close - end - 1);
    }
    out.emplace_back(tag, content);
  }
  return out;
}

// The stroked polylines of the drawing, in the order they are drawn.
inline std::vector<Polyline> polylines(const std::string& svg) {
  std::vector<Polyline> lines;
  for (const auto& [tag, content] : elements(svg, "polyline")) {
    Polyline p;
    p.stroke = attribute(tag, "stroke");
    p.curve = attribute(tag, "class") == "curve";
    std::istringstream data(attribute(tag, "points"));
    for (std::string pair; data >> pair;) {
      const size_t comma = pair.find(',');
      p.points.emplace_back(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
    }
    lines.push_back(p);
  }
  return lines;
}

// The curves of the chart.
inline std::vector<Polyline> curves(const std::string& svg) {
  std::vector<Polyline> all = polylines(svg);
  std::vector<Polyline> out;
  std::copy_if(all.begin(), all.end(), std::back_inserter(out), [](const Polyline& p) { return p.curve; });
  return out;
}

// A text as the SVG has it: its anchor, size and words, XML entities decoded.
struct SvgText {
  double x = 0, y = 0, size = 0;
  std::string anchor, transform, fontFamily, text;
};

inline std::string decoded(std::string text) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
  for (const auto& [entity, c] : kEntities) {
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
      text.replace(at, std::string(entity).size(), c);
    }
  }
  return text;
}

inline std::vector<SvgText> texts(const std::string& svg) {
  std::vector<SvgText> out;
  for (const auto& [tag, content] : elements(svg, "text")) {
    out.push_back({std::stod(attribute(tag, "x")), std::stod(attribute(tag, "y")),
                   std::stod(attribute(tag, "font-size")), attribute(tag, "text-anchor"),
                   attribute(tag, "transform"), attribute(tag, "font-family"), decoded(content)});
  }
  return out;
}

}  // namespace korvane::test
