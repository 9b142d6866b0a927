// The terminal chart of arbitrary chart data.
//
// Input: one byte each for the columns (0 to 255) and the rows (0 to 127, bit 7 the
// colour), then series until the input ends: a byte with the point count (bits 0-5),
// the axis (bit 6) and whether the series is a mark instead (bit 7), a byte with the
// length of the name, the name, and 16 bytes a point (x and y as doubles, so NaN, the
// infinities, denormals and the largest values all come through).
//
// Rules: the chart is `rows` lines (or one line, when the cells are too few), each
// ended by '\n' and at most `columns` cells wide once its SGR sequences are left out;
// it is well-formed UTF-8, and no byte below 0x20 but '\n' and the ESC of an SGR
// sequence appears in it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "chart/chart.h"
#include "fuzz_check.h"

namespace {

using korvane::Chart;

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool more() const { return at < size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
  double number() {
    double value = 0;
    uint8_t bytes[sizeof value] = {};
    for (uint8_t& b : bytes) {
      b = byte();
    }
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
  std::string text(size_t length) {
    std::string out;
    while (length-- > 0 && more()) {
      out += static_cast<char>(byte());
    }
    return out;
  }
};

Chart chartOf(Reader& in) {
  Chart chart;
  chart.title = "title";
  chart.xLabel = "x";
  chart.yLabel = "y";
  chart.y2Label = "y2";
  while (in.more()) {
    const uint8_t head = in.byte();
    const std::string name = in.text(in.byte() % 32);
    const bool right = (head & 0x40) != 0;
    if ((head & 0x80) != 0) {
      const double x = in.number();
      chart.marks.push_back({name, x, in.number(), right});
      continue;
    }
    korvane::ChartSeries series{name, {}, {}, right};
    for (int i = head & 0x3F; i > 0 && in.more(); --i) {
      series.x.push_back(in.number());
      series.y.push_back(in.number());
    }
    chart.series.push_back(series);
  }
  return chart;
}

// The cells of one line: UTF-8 sequences, SGR sequences taking none.
size_t cellsOf(const std::string& line) {
  size_t cells = 0;
  for (size_t i = 0; i < line.size();) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (byte == 0x1b) {
      FUZZ_REQUIRE(i + 1 < line.size() && line[i + 1] == '[');
      const size_t end = line.find('m', i);
      FUZZ_REQUIRE(end != std::string::npos);
      FUZZ_REQUIRE(line.find_first_not_of("0123456789;", i + 2) == end);
      i = end + 1;
      continue;
    }
    FUZZ_REQUIRE(byte >= 0x20 && byte != 0x7f);
    size_t length = 1;
    if (byte >= 0x80) {
      FUZZ_REQUIRE(byte >= 0xc2 && byte <= 0xf4);
      length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : 2;
      FUZZ_REQUIRE(i + length <= line.size());
      for (size_t k = 1; k < length; ++k) {
        FUZZ_REQUIRE((static_cast<unsigned char>(line[i + k]) & 0xc0) == 0x80);
      }
    }
    i += length;
    ++cells;
  }
  return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const int columns = in.byte();
  const uint8_t rowsByte = in.byte();
  const int rows = rowsByte & 0x7f;
  const bool colour = (rowsByte & 0x80) != 0;
  const Chart chart = chartOf(in);
  const std::string text = korvane::brailleChart(chart, columns, rows, colour);
  FUZZ_REQUIRE(!text.empty() && text.back() == '\n');
  size_t lines = 0;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    FUZZ_REQUIRE(cellsOf(text.substr(start, end - start)) <= static_cast<size_t>(std::max(columns, 1)));
    ++lines;
    start = end + 1;
  }
  FUZZ_REQUIRE(lines == static_cast<size_t>(rows) || lines == 1);
  return 0;
}
