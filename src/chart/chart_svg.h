// chart: a laid-out chart as the text of an SVG image.
#pragma once

#include <string>

#include "chart/chart_layout.h"

namespace korvane {

// The SVG image of the scene: `width` x `height` pixels, its texts <text> elements.
std::string svgOf(const Scene& scene);

}  // namespace korvane
