#include "console/program_end.h"

#include <cstdio>

namespace korvane {

namespace {

constexpr std::string_view kModuleName = "KORVANE1";
constexpr int kPauseMilliseconds = 250;

// At the terminal: "Hit any key to return to system", a short pause, the keys already
// waiting discarded, one key taken without echo. Redirected, none of this happens.
void waitForAnyKey(Console& c) {
  if (!c.host.interactive) return;
  endLine(c);
  writeChars(c, "Hit any key to return to system");
  c.host.present(c.host.context, c.screen);
  c.host.pause(c.host.context, kPauseMilliseconds);
  gatherKeys(c);
  c.keys.clear();
  waitForKeysOrEnd(c);
  c.keys.clear();
  endLine(c);
}

int endTheRun(Console& c, int status) {
  waitForAnyKey(c);
  restoreConsole(c);
  return status;
}

}  // namespace

std::string failureLine(const Failure& f) {
  char location[16];
  std::snprintf(location, sizeof location, "%04X:%04X", static_cast<unsigned>(f.site.area),
                static_cast<unsigned>(f.site.step));
  std::string line(failureMessage(f.code));
  line += " in ";
  line += "module ";
  line += kModuleName;
  line += " at address ";
  line += location;
  return line;
}

int endByFailure(Console& c, const Failure& f) {
  c.screen.entryCursor = EntryCursor::Hidden;
  endLine(c);
  writeChars(c, failureLine(f));
  endLine(c);
  return endTheRun(c, kExitFailure);
}

int endByBreak(Console& c) {
  c.screen.entryCursor = EntryCursor::Hidden;
  writeChars(c, "*Break*");
  return endTheRun(c, kExitBreak);
}

}  // namespace korvane
