// The program's entry: the two options every terminal user tries, then the dialogue on
// the standard input and output.
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "driver/driver.h"
#include "platform/platform.h"

#ifndef KORVANE_VERSION
#define KORVANE_VERSION "unknown"
#endif

namespace {

constexpr const char* kHelp =
    "Korvane " KORVANE_VERSION " - preliminary design of light aircraft\n"
    "\n"
    "Usage: korvane\n"
    "       korvane --help | --version\n"
    "\n"
    "Korvane asks whether you design a glider or a powered aircraft, then for up to\n"
    "twelve figures (stall speed, lift coefficients, weights, span, efficiency factor,\n"
    "top speed, engine power, propeller size and speed, altitude). It shows the derived\n"
    "design quantities on one screen and, on request, a table of climb rate, propeller\n"
    "efficiency, sink rate and Reynolds number against airspeed.\n"
    "\n"
    "At every prompt, ENTER (or 0) keeps the value shown by the previous pass, or the\n"
    "default on the first. Answer n or N to \"Perform another Calculation (y/n)\" to end.\n"
    "Ctrl+C at a prompt ends the program at once.\n"
    "\n"
    "It runs in any terminal of at least 80x30 cells. With its output redirected it\n"
    "writes a plain-text transcript, and with its input piped it reads the keys from\n"
    "the pipe, so a design study can be scripted:\n"
    "  printf '\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\nn\\nn\\n' | korvane > study.txt\n"
    "\n"
    "Pictures: korvaneb.bsv (title) and korvanee.bsv (closing) are read from the\n"
    "current directory, else from share/korvane/ beside the program's bin/ folder,\n"
    "else from the program's own folder.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("korvane " KORVANE_VERSION);
    return 0;
  }
  if (argc > 1) {
    std::fprintf(stderr, "usage: korvane [--help | --version]\n");
    return 2;
  }
  korvane::Console console;
  const korvane::Host host = korvane::openStandardHost();
  korvane::initConsole(console, host);
  const int status = korvane::runProgram(console);
  // On the terminal with the keys piped in there is no key wait after a failure, and
  // the return to the start-up mode clears the report at once: say it again below.
  if (!console.failureReport.empty() && !host.interactive && host.outputIsTerminal)
    std::fprintf(stderr, "korvane: %s\n", console.failureReport.c_str());
  return status;
}
