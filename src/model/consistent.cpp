#include "model/consistent.h"

#include "base/failure_sites.h"
#include "model/checked.h"

namespace korvane {

ConsistentRow consistentRow(const SweepRow& row, const InputParameters& in, const OutputParameters& out) {
  using site::consistent;
  ConsistentRow c;
  c.V = row.V;
  c.Sink = storeFloat(wide(row.Sink) * 60.0L, consistent(1));
  if (isPowered(in)) {
    c.RC = storeFloat(wide(out.RCstar) * wide(row.Eta) - wide(c.Sink), consistent(2));
  } else {
    // MPH to FT per second is 5280 / 3600.
    const FailureSite at = consistent(3);
    c.LD = storeFloat(checkedDiv(wide(row.V) * 5280.0L, wide(row.Sink) * 3600.0L, at), at);
  }
  return c;
}

std::optional<float> zeroClimbSpeed(std::span<const ConsistentRow> rows) {
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const ConsistentRow& a = rows[i - 1];
    const ConsistentRow& b = rows[i];
    if (!(a.RC > 0.0f)) return std::nullopt;
    if (b.RC > 0.0f) continue;
    // a.RC > 0 >= b.RC, so the divisor is above zero.
    const FailureSite at = site::consistent(4);
    const long double fraction = checkedDiv(wide(a.RC), wide(a.RC) - wide(b.RC), at);
    return storeFloat(wide(a.V) + (wide(b.V) - wide(a.V)) * fraction, at);
  }
  return std::nullopt;
}

}  // namespace korvane
