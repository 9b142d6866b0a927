// The main loop: the title, the design passes and the closing picture.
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

// Polls until a key comes; the key is used up, so the first answer starts empty.
void waitForTitleKey(Console& c) {
  while (pollKey(c).empty()) waitForKeys(c);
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

void runDialogue(Console& c) {
  loadScreenImage(c, kTitlePicture);
  waitForTitleKey(c);
  clearScreen(c);
  setScreenMode(c, 12);
  DesignSession session;
  for (;;) {
    runPass(c, session);
    if (!askAnotherCalculation(c)) break;
    showHintLine(c);
  }
  clearScreen(c);
  setScreenMode(c, 0);
  loadScreenImage(c, kClosingPicture);
}

}  // namespace

int runProgram(Console& c) {
  try {
    runDialogue(c);
  } catch (const Failure& failure) {
    return endByFailure(c, failure);
  } catch (const BreakRequest&) {
    return endByBreak(c);
  }
  restoreConsole(c);
  return kExitNormal;
}

}  // namespace korvane
