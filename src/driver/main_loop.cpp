// The main loop: the title, the design passes and the closing picture.

#include "base/failure_quantities.h"
#include "base/float_text.h"
#include "console/console.h"
#include "console/program_end.h"
#include "console/screen_image.h"
#include "driver/driver.h"
#include "model/design.h"
#include "report/design_report.h"

namespace korvane {

namespace {

constexpr const char* kTitlePicture = "korvaneb.bsv";
constexpr const char* kClosingPicture = "korvanee.bsv";

bool isLetter(std::uint8_t ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// The row of the picture that asks for a key: the lowest row holding a letter, since a
// picture's words stand below its art. 0 when no row holds one.
int keyPromptRow(const Screen& s) {
  for (int row = s.rows; row >= 1; --row)
    for (int col = 1; col <= kColumns; ++col)
      if (isLetter(cellAt(s, row, col).ch)) return row;
  return 0;
}

// Polls until a key comes; the key is used up, so the first answer starts empty. A
// terminal too small for the whole picture shows the rows that hold its key prompt.
void waitForTitleKey(Console& c) {
  keepRowInView(c, keyPromptRow(c.screen));
  try {
    while (pollKey(c).empty()) waitForKeys(c);
  } catch (...) {
    keepRowInView(c, 0);  // the break's report is written at the cursor
    throw;
  }
  keepRowInView(c, 0);
}

bool askAnotherCalculation(Console& c) {
  const std::string answer = promptText(c, "Perform another Calculation (y/n)");
  return answer != "n" && answer != "N";
}

void showHintLine(Console& c) {
  clearScreen(c);
  printText(c, "");
  endLine(c);
  setTextColor(c, 10);
  printText(c, "To use the previously entered figures, hit ENTER for the value");
  endLine(c);
  printText(c, "");
  endLine(c);
}

void runPass(Console& c, DesignSession& session) {
  setTextColor(c, 7);
  askAircraftKind(c, session);
  enterParameters(c, session.input);
  computeDesign(session.input, session.output);
  showDesignReport(c, session.input, session.output);
  offerSinkClimbSweep(c, session.input, session.output);
}

void runDialogue(Console& c, DesignSession& session) {
  loadScreenImage(c, kTitlePicture);
  waitForTitleKey(c);
  clearScreen(c);
  setScreenMode(c, 12);
  for (;;) {
    runPass(c, session);
    if (!askAnotherCalculation(c)) break;
    showHintLine(c);
  }
  clearScreen(c);
  setScreenMode(c, 0);
  loadScreenImage(c, kClosingPicture);
}

// The shortest text that reads back as the same float.
std::string figureText(float value) { return shortestText(value); }

}  // namespace

std::string failureContextOf(const FailureSite& site, const InputParameters& input) {
  const std::optional<FailureExplanation> e = explainFailure(site, input);
  if (!e) return {};
  std::string text = ", computing the ";
  text += e->description;
  text += ", ";
  text += e->symbol;
  const char* joint = ", from ";
  for (const FailureFigure& f : e->inputs()) {
    text += joint;
    text += f.symbol;
    text += " = ";
    text += figureText(f.value);
    joint = ", ";
  }
  return text;
}

RunOutcome runProgram(Console& c) {
  DesignSession session;
  try {
    runDialogue(c, session);
  } catch (const Failure& failure) {
    RunOutcome outcome{kExitFailure, failureLine(failure), failure.context};
    if (outcome.failureContext.empty()) outcome.failureContext = failureContextOf(failure.site, session.input);
    outcome.status = endByFailure(c, failure);
    return outcome;
  } catch (const BreakRequest&) {
    return {endByBreak(c), {}, {}};
  }
  restoreConsole(c);
  return {kExitNormal, {}, {}};
}

}  // namespace korvane
