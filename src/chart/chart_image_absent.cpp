// The image files of a chart in a build without PLplot (the WebAssembly build, whose
// page draws the charts itself): every image is refused with the reason.
#include "chart/chart.h"

namespace korvane {

std::string writeChartImage(const Chart&, ImageFormat, const std::string&, int, int) {
  return "image charts are not part of this build (the web page draws its charts as SVG)";
}

}  // namespace korvane
