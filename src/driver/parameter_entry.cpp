// The aircraft-kind question and the entry of the design parameters.
#include <iterator>
#include <string_view>

#include "base/quantities.h"
#include "console/console.h"
#include "driver/driver.h"

namespace korvane {

namespace {

// The prompt of each entered figure of the catalogue, by its symbol; the figures are
// asked in the catalogue's order, the powered-only ones for a powered aircraft only.
struct ParameterPrompt {
  std::string_view symbol;
  const char* text;
};

constexpr ParameterPrompt kPrompts[] = {
    {"Vs1", "Stall Speed, no Flaps (MPH)"},
    {"CLmax", "Max Lift Coefficient ( 1.4 for Laminar)"},
    {"CLmaxf", "...with Flaps (1.4 * CLmax)"},
    {"W", "Gross Weight (LBS)"},
    {"Wu", "Usefull Load (LBS)"},
    {"B", "Wing Span (FT)"},
    {"E", "Aircraft Efficiency factor (1.0-1.5_gliders,0.75_power)"},
    {"Vmax", "Max level speed (Speed of maximum L/D for gliders)(MPH)"},
    {"BHP", "Brake Horsepower of Engine "},
    {"Dp", "Propeller Diameter (inches)"},
    {"RPM", "Propellor Speed (RPM)"},
    {"ALT", "Altitude for Calculations (FT)"},
};

constexpr const char* promptOf(std::string_view symbol) {
  for (const ParameterPrompt& p : kPrompts)
    if (p.symbol == symbol) return p.text;
  return nullptr;
}

// Every entered figure has its prompt, and every prompt is an entered figure's.
constexpr bool everyFigureHasItsPrompt() {
  for (const Quantity& q : inputQuantities())
    if (promptOf(q.symbol) == nullptr) return false;
  for (const ParameterPrompt& p : kPrompts)
    if (inputField(p.symbol) == nullptr) return false;
  return std::size(kPrompts) == inputQuantities().size();
}
static_assert(everyFigureHasItsPrompt());

// An entry of zero (which an empty entry also gives; -0 compares equal) keeps the
// parameter as it was.
void askParameter(Console& c, InputParameters& input, const Quantity& q) {
  const float entered = promptNumber(c, promptOf(q.symbol));
  if (entered != 0.0f) input.*q.input = entered;
}

}  // namespace

void askAircraftKind(Console& c, DesignSession& session) {
  const std::string answer = promptText(c, "Are you designing a Glider or Powered aircraft (G/P)");
  if (!answer.empty()) session.kindAnswer = answer;
  const char first = session.kindAnswer.front();
  session.input.glider = (first == 'G' || first == 'g') ? 1.0f : 0.0f;
}

void enterParameters(Console& c, InputParameters& input) {
  printText(c, "Enter the following parameters either known or desired!");
  endLine(c);
  printText(c, "-------------------------------------------------------");
  endLine(c);
  printText(c, "");
  endLine(c);
  if (isGlider(input)) setGliderPropulsion(input);
  for (const Quantity& q : inputQuantities())
    if (q.shown == Shown::All || (q.shown == Shown::Powered && isPowered(input))) askParameter(c, input, q);
}

}  // namespace korvane
