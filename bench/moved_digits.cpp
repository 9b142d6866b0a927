// The figures of random designs, one line each, for comparing two builds of the model
// (bench/count_moved_digits.sh): every stored value of the design and its sink and
// climb table as bits ("F" lines), and what the dialogue prints of the table ("T"
// lines: the rows in their patterns, FP and WV2 in the free form), or the failure.
// Usage: moved_digits <count> <seed> realistic|wide
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "base/failure.h"
#include "console/number_format.h"
#include "model/design.h"
#include "model/sweep.h"

namespace {

using namespace korvane;

constexpr const char* kPoweredRow = "#####.#      ####.#       ##.##       ####.#       ########";
constexpr const char* kGliderRow = "#####.#      ####.#                   ####.#       ########";

// Realistic: each figure a default moved up to a factor of 3 either way. Wide: as the
// differential test's designs, up to absurd values, negatives and zeros included, with
// the propeller's diameter and speed up to 10^13.
InputParameters randomDesign(std::mt19937_64& random, bool wide) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const float d[12] = {40, 1.4f, 1.9f, 700, 190, 41.5f, 1.2f, 52, 33, 30, 5000, 1000};
  float v[12];
  for (int k = 0; k < 12; ++k) {
    const double r = unit(random);
    double x = d[k] * std::pow(3.0, unit(random) * 2 - 1);
    if (wide) {
      if (r < 0.04) x = d[k];
      else if (r < 0.10) x = -d[k] * std::pow(10.0, unit(random) * 4 - 2);
      else if (r < 0.20) x = std::pow(10.0, unit(random) * 26 - 13);
      else if (r < 0.24) x = std::pow(10.0, unit(random) * 60 - 30);
      else x = d[k] * std::pow(10.0, unit(random) * 2 - 1);
    }
    v[k] = static_cast<float>(x);
    if (v[k] == 0 || !std::isfinite(v[k])) v[k] = d[k];
  }
  InputParameters in{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], 0.0f};
  if ((random() & 1) != 0) {
    in.glider = 1.0f;
    setGliderPropulsion(in);
  }
  return in;
}

void appendBits(std::string& line, float f) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  char text[12];
  std::snprintf(text, sizeof text, " %08x", bits);
  line += text;
}

void describe(long index, const InputParameters& in, std::string& figures, std::string& text) {
  OutputParameters out{};
  try {
    computeDesign(in, out);
    const float fields[] = {out.WS, out.Vso, out.S, out.AR, out.C, out.Be, out.eAR, out.CE, out.WBE, out.Ad, out.CDO,
                            out.Vmins, out.THPm, out.RSmin, out.LDmax, out.Dmin, out.CLmins, out.RCstar, out.MP,
                            out.Vprop, out.Ts};
    for (float f : fields) appendBits(figures, f);
    SweepState sweep = startSweep(in);
    SweepRow row{};
    SweepEvent event;
    while ((event = nextSweepRow(sweep, in, out, row)) == SweepEvent::Row) {
      for (float f : {row.V, row.RC, row.Eta, row.Sink, row.Re}) appendBits(figures, f);
      if (in.glider == 1.0f) {
        const float values[] = {row.V, row.RC, row.Sink, row.Re};
        text += formatPattern(kGliderRow, values) + "|";
      } else {
        const float values[] = {row.V, row.RC, row.Eta, row.Sink, row.Re};
        text += formatPattern(kPoweredRow, values) + "|";
      }
    }
    if (event == SweepEvent::End) {
      appendBits(figures, out.FP);
      appendBits(figures, out.WV2);
      text += formatFree(out.FP) + "|" + formatFree(out.WV2);
    }
  } catch (const Failure& f) {
    const std::string failure = " failure " + std::to_string(static_cast<int>(f.code)) + " at " +
                                std::to_string(f.site.area) + "." + std::to_string(f.site.step);
    figures += failure;
    text += failure;
  }
  std::printf("F %ld%s\nT %ld %s\n", index, figures.c_str(), index, text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: moved_digits <count> <seed> realistic|wide\n");
    return 2;
  }
  const long count = std::atol(argv[1]);
  std::mt19937_64 random(std::strtoull(argv[2], nullptr, 10));
  const bool wide = std::strcmp(argv[3], "wide") == 0;
  for (long i = 0; i < count; ++i) {
    const InputParameters in = randomDesign(random, wide);
    std::string figures, text;
    describe(i, in, figures, text);
  }
  return 0;
}
