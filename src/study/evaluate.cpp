#include "study/evaluate.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "model/consistent.h"
#include "model/design.h"
#include "model/estimate.h"

namespace korvane {

namespace {

// The first row with the largest (or, with `least`, the smallest) value of a column.
const TableRow* extremeRow(const std::vector<TableRow>& rows, float TableRow::*field, bool least) {
  const TableRow* best = nullptr;
  for (const TableRow& r : rows)
    if (best == nullptr || (least ? r.*field < best->*field : r.*field > best->*field)) best = &r;
  return best;
}

void markExtreme(const DesignResult& r, float TableRow::*field, bool least, std::optional<float>& value,
                 std::optional<float>& speed) {
  const TableRow* row = extremeRow(r.rows, field, least);
  if (row == nullptr) return;
  value = row->*field;
  speed = row->V;
}

void computeFigures(DesignResult& r, std::optional<float> zeroClimb) {
  TableFigures& f = r.figures;
  markExtreme(r, &TableRow::RC, false, f.RCmax, f.VatRCmax);
  if (!r.rows.empty()) f.Vlast = r.rows.back().V;
  if (r.stop == SweepStop::None) {
    f.FP = r.output.FP;
    f.WV2 = r.output.WV2;
  }
  if (r.consistentFailure) return;
  if (r.input.glider == 0.0f) {
    markExtreme(r, &TableRow::RCc, false, f.RCcmax, f.VatRCcmax);
    f.VatRCc0 = zeroClimb;
  } else {
    markExtreme(r, &TableRow::Sinkc, true, f.Sinkcmin, f.VatSinkcmin);
    markExtreme(r, &TableRow::LDc, false, f.LDcmax, f.VatLDcmax);
  }
}

// The estimate's curves at the airspeed of each row of the table.
void addEstimateCurves(DesignResult& r, const EstimateModel& m) {
  auto put = [](float& cell, std::optional<double> v) {
    if (v && std::isfinite(*v) && std::fabs(*v) <= FLT_MAX) cell = static_cast<float>(*v);
  };
  for (TableRow& row : r.rows) {
    const EstimatePoint p = estimateAt(m, row.V);
    put(row.eSink, p.sink);
    put(row.eLD, p.glideRatio);
    put(row.eRC, p.climb);
    put(row.eEta, p.efficiency);
  }
}

void computeTable(DesignResult& r) {
  r.tabled = true;
  SweepState state = startSweep(r.input);
  SweepRow row{};
  std::vector<ConsistentRow> consistent;
  for (;;) {
    const SweepEvent event = nextSweepRow(state, r.input, r.output, row);
    if (event == SweepEvent::End) break;
    if (event == SweepEvent::Unfinished) {
      r.stop = state.stop;
      break;
    }
    ConsistentRow c;
    if (!r.consistentFailure) {
      try {
        c = consistentRow(row, r.input, r.output);
        consistent.push_back(c);
      } catch (const Failure& f) {
        r.consistentFailure = f;
      }
    }
    r.rows.push_back({row.V, row.RC, row.Eta, row.Sink, row.Re, c.Sink, c.RC, c.LD});
  }
  const std::optional<float> zero =
      r.input.glider == 0.0f && !r.consistentFailure ? zeroClimbSpeed(consistent) : std::nullopt;
  computeFigures(r, zero);
}

}  // namespace

DesignResult evaluateDesign(const InputParameters& input, bool withTable, const EstimateOptions* estimate) {
  DesignResult r;
  r.input = input;
  try {
    computeDesign(r.input, r.output);
    if (withTable) computeTable(r);
  } catch (const Failure& f) {
    r.failure = f;
    r.rows.clear();
    r.figures = {};
    r.consistentFailure.reset();
  }
  if (estimate != nullptr && !r.failure) {
    const EstimateModel m = prepareEstimate(r.input, *estimate);
    r.estimate = computeEstimate(m);
    addEstimateCurves(r, m);
  }
  return r;
}

std::optional<float> quantityValue(const Quantity& q, const DesignResult& r) {
  if (q.input != nullptr) return r.input.*q.input;
  if (r.failure) return std::nullopt;
  if (q.output != nullptr) return r.output.*q.output;
  if (q.figure != nullptr) return r.figures.*q.figure;
  if (q.estimate != nullptr && r.estimate) {
    const EstimateFigure& f = (*r.estimate).*q.estimate;
    if (f.known() && std::isfinite(f.value) && std::fabs(f.value) <= FLT_MAX) return static_cast<float>(f.value);
  }
  return std::nullopt;
}

std::string_view quantityReason(const Quantity& q, const DesignResult& r) {
  if (q.estimate == nullptr || !r.estimate) return {};
  const EstimateFigure& f = (*r.estimate).*q.estimate;
  if (f.known() && !quantityValue(q, r)) return noValueReason(NoValue::OutOfRange);  // beyond a float
  return noValueReason(f.reason);
}

std::optional<float> cellValue(const TableColumn& c, const TableRow& row, const DesignResult& r) {
  if (c.consistent && r.consistentFailure) return std::nullopt;
  if (c.estimate && std::isnan(row.*c.field)) return std::nullopt;
  return row.*c.field;
}

}  // namespace korvane
