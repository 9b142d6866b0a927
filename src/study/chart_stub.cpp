// Stand-ins for the two chart renderers until they are written: they draw nothing,
// so that the rest of the plot command builds and runs.
#include "study/chart.h"

namespace korvane {

std::string writeChartImage(const Chart& /*chart*/, ImageFormat /*format*/, const std::string& /*path*/,
                            int /*width*/, int /*height*/) {
  return "charts are not built into this program yet";
}

std::string brailleChart(const Chart& chart, int /*columns*/, int /*rows*/, bool /*colour*/) {
  std::string text = chart.title + "\n";
  for (const ChartSeries& s : chart.series) text += s.name + ": " + std::to_string(s.x.size()) + " points\n";
  return text;
}

}  // namespace korvane
