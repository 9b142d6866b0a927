// The aircraft-kind question and the entry of the design parameters.
#include "console/console.h"
#include "driver/driver.h"

namespace korvane {

namespace {

struct ParameterPrompt {
  const char* text;
  float InputParameters::*field;
};

// Asked on every pass, before and after the propulsion prompts.
constexpr ParameterPrompt kAirframePrompts[] = {
    {"Stall Speed, no Flaps (MPH)", &InputParameters::Vs1},
    {"Max Lift Coefficient ( 1.4 for Laminar)", &InputParameters::CLmax},
    {"...with Flaps (1.4 * CLmax)", &InputParameters::CLmaxf},
    {"Gross Weight (LBS)", &InputParameters::W},
    {"Usefull Load (LBS)", &InputParameters::Wu},
    {"Wing Span (FT)", &InputParameters::B},
    {"Aircraft Efficiency factor (1.0-1.5_gliders,0.75_power)", &InputParameters::E},
    {"Max level speed (Speed of maximum L/D for gliders)(MPH)", &InputParameters::Vmax},
};
// Asked for a powered aircraft only.
constexpr ParameterPrompt kPropulsionPrompts[] = {
    {"Brake Horsepower of Engine ", &InputParameters::BHP},
    {"Propeller Diameter (inches)", &InputParameters::Dp},
    {"Propellor Speed (RPM)", &InputParameters::RPM},
};
constexpr ParameterPrompt kAltitudePrompt = {"Altitude for Calculations (FT)", &InputParameters::ALT};

// An entry of zero (which an empty entry also gives; -0 compares equal) keeps the
// parameter as it was.
void askParameter(Console& c, InputParameters& input, const ParameterPrompt& p) {
  const float entered = promptNumber(c, p.text);
  if (entered != 0.0f) input.*p.field = entered;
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
  for (const ParameterPrompt& p : kAirframePrompts) askParameter(c, input, p);
  if (input.glider == 1.0f) {
    setGliderPropulsion(input);
  } else if (input.glider == 0.0f) {
    for (const ParameterPrompt& p : kPropulsionPrompts) askParameter(c, input, p);
  }
  askParameter(c, input, kAltitudePrompt);
}

}  // namespace korvane
