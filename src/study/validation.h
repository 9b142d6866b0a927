// study: the performance estimate against the published figures of real aircraft.
//
// A file of aircraft (data/validation/aircraft.json: dimensions, weights, engine and
// propeller, and published performance, each record with its sources) becomes one
// design per aircraft, computed by the calculator and by the estimate; each published
// figure is set beside both. How a record becomes a design:
//   - the wing area is S (CLmax follows from it, Vs1 and the gross weight W); Wu is the
//     gross weight less the empty weight; CLmaxf follows from Vso when it is published
//     and is CLmax when not; the altitude is sea level;
//   - a motor-glider is computed as a glider: its published glide figures were flown
//     with the engine off and the propeller feathered;
//   - a propeller diameter that is not published is Raymer's statistical one for two
//     blades, 22 BHP^(1/4) inches, and a propeller speed that is not published 2700 RPM
//     (a direct-drive engine's rated speed);
//   - whatever else is not published (E, a glider's Vmax) is the dialogue's default.
//   - a record whose stall speed is null (not found published) gives no rows: it is in
//     the file for its published polar.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

struct ValidationRow {
  std::string aircraft;
  std::string figure;  // the published figure's key ("LDmax", "RC_fpm", ...)
  std::string unit;
  double published = 0;
  std::optional<double> estimate;
  std::optional<double> calculator;
  bool weak = false;  // the data's notes call the figure weak: held to 15 %, not 10 %
  double tolerance() const { return weak ? 0.15 : 0.10; }
};

// Every published figure of every aircraft in the JSON text; a text that is not such a
// file is a UsageError naming `where` and what is wrong.
std::vector<ValidationRow> validateAircraft(std::string_view json, const std::string& where);

// The rows as a Markdown table, with a line counting the figures within tolerance.
std::string validationTable(const std::vector<ValidationRow>& rows);

}  // namespace korvane
