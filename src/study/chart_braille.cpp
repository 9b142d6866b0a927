#include "study/chart.h"
namespace korvane {
std::string brailleChart(const Chart&, int, int, bool) { return ""; }
}
