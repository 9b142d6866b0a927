// The image files of a chart in a build without PLplot (the WebAssembly build): SVG is
// drawn by the chart's own layout and SVG writer, as in every build; PNG and PDF, which
// PLplot draws, are refused with the reason.
#include "chart/chart.h"
#include "chart/chart_layout.h"
#include "chart/chart_svg.h"

namespace korvane {

std::string drawChartImage(const Chart& chart, ImageFormat format, int width, int height, std::string& bytes) {
  if (std::string problem = imageSizeProblem(width, height); !problem.empty()) return problem;
  if (format != ImageFormat::Svg) return "PNG and PDF images are not part of this build; SVG is";
  bytes = svgOf(layOutChart(chart, width, height));
  return "";
}

// The program writes its images through drawChartImage; this build writes no file here.
std::string writeChartImage(const Chart&, ImageFormat, const std::string& path, int, int) {
  return "cannot write " + path + ": image files are written through drawChartImage in this build";
}

}  // namespace korvane
