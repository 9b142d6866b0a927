// The plot command: the image file or the terminal it draws to, and the chart of one
// design's table or of a study's column.
#include <algorithm>
#include <cmath>
#include <optional>

#include "study/command_line.h"
#include "chart/chart.h"
#include "study/out_file.h"
#include "study/plot.h"
#include "study/sizing.h"

namespace korvane {

std::string tableColumnNames() {
  std::string list;
  for (const TableColumn& c : tableColumns())
    if (c.symbol != "V") list += (list.empty() ? "" : ", ") + std::string(c.symbol);
  return list;
}

std::string sizeAccepted() {
  return "WIDTHxHEIGHT in pixels, whole numbers from " + std::to_string(kSmallestImageWidth) + "x" +
         std::to_string(kSmallestImageHeight) + " to " + std::to_string(kLargestImageSide) + "x" +
         std::to_string(kLargestImageSide) + " (default 800x600)";
}

namespace {
struct ImageTarget {
  ImageFormat format = ImageFormat::Svg;
  int width = 800;
  int height = 600;
};

ImageTarget imageTarget(const Options& o) {
  ImageTarget t;
  const std::string accepted = "accepted: --out PATH.svg, PATH.png or PATH.pdf, or --terminal";
  const std::size_t dot = o.out.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : o.out.substr(dot);
  if (ext == ".svg") t.format = ImageFormat::Svg;
  else if (ext == ".png") t.format = ImageFormat::Png;
  else if (ext == ".pdf") t.format = ImageFormat::Pdf;
  else usage("--out " + cut(o.out) + ": not an image file name; " + accepted);
  if (o.size.empty()) return t;
  const std::size_t x = o.size.find('x');
  const std::optional<double> w = parseNumber(o.size.substr(0, x));
  const std::optional<double> h = x == std::string::npos ? std::nullopt : parseNumber(o.size.substr(x + 1));
  const auto fits = [](std::optional<double> v, int smallest) {
    return v && *v >= smallest && *v <= kLargestImageSide && *v == std::floor(*v);
  };
  if (!fits(w, kSmallestImageWidth) || !fits(h, kSmallestImageHeight))
    usage("--size " + cut(o.size) + ": accepted: " + sizeAccepted());
  t.width = static_cast<int>(*w);
  t.height = static_cast<int>(*h);
  return t;
}

std::vector<const TableColumn*> plotTableColumns(const Options& o, bool glider) {
  if (o.columns.empty()) return {};
  std::vector<std::string_view> names;  // the airspeed is the chart's x axis
  for (const TableColumn& t : tableColumns())
    if (t.symbol != "V") names.push_back(t.symbol);
  const auto find = [](std::string_view name) { return name == "V" ? nullptr : findTableColumn(name); };
  return columnList<TableColumn>(o, glider, find, "not a column of the table", names, tableColumnNames());
}

// A chart has an axis a dimension (a unit, or a kind of ratio), and two axes: more
// than that are refused.
template <class Column>
void checkAxes(const Options& o, const std::vector<const Column*>& columns, UnitSystem u) {
  std::vector<std::string> keys;
  std::string units;
  for (const Column* c : columns) {
    const std::string key = axisKey(c->dimension, c->symbol, u);
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    keys.push_back(key);
    const std::string_view unit = unitName(c->dimension, u);
    units += (units.empty() ? "" : ", ") +
             (unit.empty() ? std::string(c->symbol) + " without a unit" : std::string(unit) + " (" + std::string(c->symbol) + ")");
  }
  if (keys.size() > kChartAxes)
    usage({"--columns ", o.columns, ": a chart has two axes, one unit each, and these columns have ",
           std::to_string(keys.size()), ": ", units, "; accepted: columns of at most two units"});
}

}  // namespace

std::vector<const Quantity*> plotStudyColumns(const Options& o, bool glider) {
  if (!o.columns.empty())
    return columnList<Quantity>(o, glider, findQuantity, "unknown column", columnSymbols(), acceptedColumns());
  std::vector<const Quantity*> list;
  for (const char* name : glider ? std::vector<const char*>{"estimate.LDmax", "estimate.sink_min", "estimate.V_LDmax"}
                                 : std::vector<const char*>{"estimate.RC_max", "estimate.V_max", "estimate.LDmax",
                                                            "estimate.ceiling"})
    list.push_back(findQuantity(name));
  return list;
}

namespace {

// Whether candidate `c` of `n` changes with each varied parameter: some two designs
// that differ in the first parameter alone differ in it, and (with two) some two that
// differ in the second alone. A column that does not would draw coincident curves.
bool dependsOnEach(const std::vector<std::optional<float>>& values, std::size_t c, std::size_t n,
                   const std::vector<Vary>& varies) {
  if (n == 0) return false;
  const std::size_t inner = varies.size() > 1 ? std::max<std::size_t>(varies[1].model.size(), 1) : 1;
  const std::size_t designs = values.size() / n;
  const auto differ = [&](std::size_t a, std::size_t b) {
    return values[a * n + c] && values[b * n + c] && *values[a * n + c] != *values[b * n + c];
  };
  bool first = false;
  bool second = varies.size() < 2;
  for (std::size_t k = 0; k < designs && !(first && second); ++k) {
    if (k >= inner && differ(k, k - inner)) first = true;
    if (k % inner != 0 && differ(k, k - 1)) second = true;
  }
  return first && second;
}

// The designer's charts: "cross_country" (a glider's) and "climb_with_altitude" (a
// powered aircraft's), of the design or of each design of a study.
bool isDesignerChart(const Options& o) { return o.columns == "cross_country" || o.columns == "climb_with_altitude"; }

std::optional<Chart> designerChart(const Options& o, const Setup& s, CommandIo& io, const StudyEnvironment& env,
                                   int& status) {
  const bool crossCountry = o.columns == "cross_country";
  requireKind(o, o.columns, crossCountry ? Shown::Glider : Shown::Powered, s.draft.glider);
  std::vector<NamedTables> designs;
  StudyFailures failures;
  if (o.varies.empty()) {
    const DesignResult r = evaluateDesign(finishDesign(s.draft), false, &s.draft.estimate, &s.draft.performance);
    if (r.failure) {
      status = designFails(o, *r.failure, io);
      return std::nullopt;
    }
    designs.push_back({"", r.tables.value_or(EstimateTables{})});
  } else {
    const std::vector<Vary> varies = parseVaries(o, s, env);
    const std::size_t count = designCount(varies);
    std::vector<std::optional<DesignResult>> results;
    forEachDesign<std::vector<std::optional<DesignResult>>>(
        s, varies, false, true, jobsOf(o, env),
        [&](const DesignResult& r, std::size_t, std::vector<std::optional<DesignResult>>& piece) { piece.push_back(r); },
        [&](std::vector<std::optional<DesignResult>>&& piece) {
          for (auto& r : piece) results.push_back(std::move(r));
          return true;
        },
        true);
    for (std::size_t k = 0; k < count; ++k) {
      const auto [i, j] = combinationAt(varies, k);
      std::string name = std::string(varies[0].quantity->symbol) + " = " + floatText(varies[0].shown[i]);
      if (varies.size() > 1) name += ", " + std::string(varies[1].quantity->symbol) + " = " + floatText(varies[1].shown[j]);
      countFailure(failures, results[k]->failure);
      if (!results[k]->failure) designs.push_back({name, results[k]->tables.value_or(EstimateTables{})});
    }
    if (designs.empty()) {
      io.err += "korvane plot: every design fails, there is nothing to draw: " + failures.reasons.front().first + "\n";
      status = kExitFailure;
      return std::nullopt;
    }
  }
  Chart chart = crossCountry ? crossCountryChart(designs, s.units) : climbAltitudeChart(designs, s.units);
  if (failures.failed > 0) {
    chart.notes.push_back(failuresNote(failures));
    io.err += "korvane plot: " + failuresNote(failures) + "\n";
  }
  return chart;
}

}  // namespace

std::optional<Chart> chartOfDesign(const DesignResult& r, const std::vector<const TableColumn*>& columns, UnitSystem units,
                                   std::string& problem) {
  const bool consistent = columns.empty() || std::any_of(columns.begin(), columns.end(), [](const TableColumn* c) {
    return c->consistent;
  });
  if (consistent && r.consistentFailure) {
    problem = "the design's consistent table fails: " + describeFailure(*r.consistentFailure) +
              "; its calculator's columns can be drawn with --columns RC,Sink";
    return std::nullopt;
  }
  return designChart(r, columns, units);
}

StudyChart chartOfStudy(const std::vector<const Quantity*>& candidates, const std::vector<std::optional<float>>& all,
                        const StudyFailures& failures, const std::vector<Vary>& varies, UnitSystem units, bool every) {
  StudyChart made;
  if (failures.failed == failures.designs) {
    made.problem = "every design fails, there is nothing to draw: " + failures.reasons.front().first +
                   (failures.reasons.size() > 1 ? " (and " + std::to_string(failures.reasons.size() - 1) + " other reasons)" : "");
    return made;
  }
  std::vector<std::size_t> drawn;
  if (every) {
    for (std::size_t c = 0; c < candidates.size(); ++c) drawn.push_back(c);
  } else {
    std::size_t chosen = 0;
    while (chosen < candidates.size() && !dependsOnEach(all, chosen, candidates.size(), varies)) ++chosen;
    drawn.push_back(chosen < candidates.size() ? chosen : 0);  // when none does, the first
  }
  std::vector<const Quantity*> columns;
  columns.reserve(drawn.size());
  for (std::size_t c : drawn) columns.push_back(candidates[c]);
  StudyAxis first{varies[0].quantity, {}};
  std::optional<StudyAxis> second;
  if (varies.size() > 1) second = StudyAxis{varies[1].quantity, {}};
  std::vector<std::vector<std::optional<float>>> values(drawn.size());
  for (std::size_t k = 0; k < designCount(varies); ++k) {
    const auto [i, j] = combinationAt(varies, k);
    for (std::size_t c = 0; c < drawn.size(); ++c) values[c].push_back(all[k * candidates.size() + drawn[c]]);
    first.values.push_back(varies[0].shown[i]);
    if (second) second->values.push_back(varies[1].shown[j]);
  }
  made.chart = studyChart(values, columns, first, second, units);
  if (failures.failed > 0) {
    made.note = failuresNote(failures);
    made.chart->notes.push_back(made.note);
  }
  return made;
}

namespace {

// The values of a block of a study's designs: the candidate columns' values, one
// design after another, and each design's failure.
struct StudyValues {
  std::vector<std::optional<float>> values;
  std::vector<std::optional<Failure>> failures;
  std::vector<WarningTally> warnings;
};

// The warnings of a chart's designs, and which designs they were.
struct PlotWarnings {
  std::vector<WarningTally> tallies;
  std::size_t designs = 1;
  std::vector<Vary> varies;  // none for one design's chart
};

std::optional<Chart> buildChart(const Options& o, const Setup& s, CommandIo& io, const StudyEnvironment& env,
                                int& status, PlotWarnings& warned) {
  if (!o.frees.empty()) return sizingChart(o, io, status);
  if (isDesignerChart(o)) return designerChart(o, s, io, env, status);
  if (o.varies.empty()) {
    const std::vector<const TableColumn*> columns = plotTableColumns(o, s.draft.glider);
    checkAxes(o, columns, s.units);
    const DesignResult r = evaluateDesign(finishDesign(s.draft), true, &s.draft.estimate);
    if (r.failure) {
      status = designFails(o, *r.failure, io);
      return std::nullopt;
    }
    tallyWarnings(warned.tallies, plausibilityWarnings(r, s.draft.S.has_value(), s.units), 0);
    refuseWhenStrict(o, warned.tallies, 1, nullptr, s);
    std::string problem;
    std::optional<Chart> chart = chartOfDesign(r, columns, s.units, problem);
    if (!chart) {
      io.err += "korvane plot: " + problem + "\n";
      status = kExitFailure;
    }
    return chart;
  }
  const std::vector<Vary> varies = parseVaries(o, s, env);
  const std::vector<const Quantity*> candidates = plotStudyColumns(o, s.draft.glider);
  if (!o.columns.empty()) checkAxes(o, candidates, s.units);
  const unsigned jobs = jobsOf(o, env);
  const EvaluationNeeds needs = needsOf(candidates);
  // Each design's value of every candidate, design after design, and their failures.
  std::vector<std::optional<float>> values;
  StudyFailures failures;
  forEachDesign<StudyValues>(
      s, varies, needs.table, needs.estimate, jobs,
      [&](const DesignResult& r, std::size_t k, StudyValues& piece) {
        for (const Quantity* q : candidates) piece.values.push_back(quantityValue(*q, r));
        piece.failures.push_back(r.failure);
        tallyWarnings(piece.warnings, plausibilityWarnings(r, s.draft.S.has_value(), s.units), k);
      },
      [&](StudyValues&& piece) {
        mergeTallies(warned.tallies, piece.warnings);
        values.insert(values.end(), piece.values.begin(), piece.values.end());
        for (const std::optional<Failure>& f : piece.failures) countFailure(failures, f);
        return true;
      },
      needs.performance);
  refuseWhenStrict(o, warned.tallies, designCount(varies), &varies, s);
  warned.designs = designCount(varies);
  warned.varies = varies;
  // Named columns are all drawn; of the default's candidates, one.
  StudyChart made = chartOfStudy(candidates, values, failures, varies, s.units, !o.columns.empty());
  if (!made.chart) {
    io.err += "korvane plot: " + made.problem + "\n";
    status = kExitFailure;
    return std::nullopt;
  }
  if (!made.note.empty()) io.err += "korvane plot: " + made.note + "\n";
  return made.chart;
}

}  // namespace

int runPlot(const Options& o, CommandIo& io, const StudyEnvironment& env) {
  if (o.out.empty() == !o.terminal)
    usage("plot: accepted: exactly one of --out PATH.svg|.png|.pdf and --terminal");
  if (o.terminal && !o.size.empty())
    usage("--size " + cut(o.size) + ": an image's size, and --terminal draws in the terminal at its own size; "
          "accepted: --size with --out");
  const ImageTarget target = o.terminal ? ImageTarget{} : imageTarget(o);
  const Setup s = setUp(o);
  int status = 0;
  PlotWarnings warned;
  const std::optional<Chart> chart = buildChart(o, s, io, env, status, warned);
  if (!chart) return status;
  if (o.terminal) {
    const std::string drawn = brailleChart(*chart, env.terminalColumns, std::max(env.terminalRows - 1, 8), env.colour);
    const std::string text = env.utf8 ? drawn : asciiChart(drawn);
    status = writeOutput(o, io, [&](OutputStream& out) { put(out, text); });
  } else {
    std::string image;
    const std::string reason = drawChartImage(*chart, target.format, target.width, target.height, image);
    if (!reason.empty()) {
      io.err += "korvane plot: " + oneLine(reason) + "\n";
      return kExitFailure;
    }
    status = writeResult(o, image, io);
  }
  if (status == 0 && io.outError == 0) {
    noteWarnings(o, warned.tallies, warned.designs, warned.varies.empty() ? nullptr : &warned.varies, s, io);
    noteUnused(o, s, io);
  }
  return status;
}

}  // namespace korvane
