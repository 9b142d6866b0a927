// The program's entry: the two options every terminal user tries, then the dialogue on
// the standard input and output. Every message of its own goes to standard error as
// one line that starts with the program's name.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/environment.h"
#include "base/failure.h"
#include "console/console.h"
#include "driver/driver.h"
#include "platform/platform.h"
#include "study/command_table.h"
#include "study/study.h"
#ifdef __EMSCRIPTEN__
#include "web/web_host.h"
#endif

#ifndef KORVANE_INSTALLED_DATA_DIR
#define KORVANE_INSTALLED_DATA_DIR "../share/korvane"
#endif
#ifndef KORVANE_VERSION
#define KORVANE_VERSION "unknown"
#endif

namespace {

constexpr const char* kAbout =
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
    "A terminal of 80x30 cells or more shows the whole screen; a smaller one, down to\n"
    "40x10, shows the part around the cursor and marks what is hidden. With its output\n"
    "redirected it writes a plain-text transcript, and with its input piped it reads\n"
    "the keys from the pipe, so a design study can be scripted:\n"
    "  printf '\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\nn\\nn\\n' | korvane > study.txt\n"
    "\n"
    "Pictures: korvaneb.bsv (title) and korvanee.bsv (closing) are read from the\n"
    "current directory, else from " KORVANE_INSTALLED_DATA_DIR "/ (from the program's\n"
    "folder, where the installation puts them), else from the program's own folder.\n"
    "\n"
    "Exit status: 0 after \"n\", 1 after a failure report or when the output cannot be\n"
    "written, 2 when it cannot start (an argument not understood, a terminal it cannot\n"
    "use), 130 after a break (Ctrl+C, or the end of the input).\n";

// The program's help; its commands come from the study's command table.
std::string helpText() {
  return "korvane " KORVANE_VERSION " - preliminary design of light aircraft\n"
         "\n"
         "Usage: korvane\n"
         "       korvane " + korvane::commandNames("|") + " [OPTIONS]   (each with --help)\n"
         "       korvane -h | --help | --version\n"
         "\n"
         "Commands, with no dialogue (design files, structured output, charts):\n" +
         korvane::commandListing() + "\nEvery symbol's meaning and units: korvane quantities.\n" +
         std::string(korvane::kWhichFigures) + "\n" + kAbout;
}

bool isOption(const char* argument, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (std::strcmp(argument, name) == 0) return true;
  return false;
}

int cannotWrite(int error) {
  std::fprintf(stderr, "korvane: cannot write the output: %s\n", std::strerror(error));
  return korvane::kExitFailure;
}

// What an option printed must have been written, as for the dialogue.
int printed(const char* text) {
  errno = 0;
  if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) return cannotWrite(errno != 0 ? errno : EIO);
  return korvane::kExitNormal;
}

// The argument not understood: the first one that is not a lone known option.
int notUnderstood(int argc, char** argv) {
  const bool firstKnown = isOption(argv[1], {"-h", "--help", "--version"});
  const char* argument = firstKnown && argc > 2 ? argv[2] : argv[1];
  std::fprintf(stderr, "korvane: argument not understood: '%s'; usage: korvane [%s ... | -h | --help | --version]\n",
               korvane::quotedArgument(argument).c_str(), korvane::commandNames("|").c_str());
  return korvane::kExitNotStarted;
}

// The host of the dialogue: the web page's in a browser, otherwise the terminal (or the
// transcript) on the standard input and output.
korvane::Host dialogueHost(const korvane::TerminalEnvironment& terminal) {
#ifdef __EMSCRIPTEN__
  if (korvane::runsInPage()) return korvane::openWebHost();
#endif
  return korvane::openStandardHost(terminal);
}

// The dialogue on its host: the program's entry when no command is named.
int dialogueMain(const korvane::TerminalEnvironment& terminal) {
#ifdef __EMSCRIPTEN__
  // Under Node.js there is no terminal to take: the WebAssembly build's dialogue is the
  // web page's.
  if (!korvane::runsInPage()) {
    std::fprintf(stderr, "korvane: the dialogue runs in the web page (index.html); here only the commands "
                         "design, study and plot run\n");
    return korvane::kExitNotStarted;
  }
#endif
  korvane::Console console;
  const korvane::Host host = dialogueHost(terminal);
  if (const std::string problem = korvane::standardHostProblem(); !problem.empty()) {
    std::fprintf(stderr, "korvane: %s\n", problem.c_str());
    return korvane::kExitNotStarted;
  }
  korvane::initConsole(console, host);
  const korvane::RunOutcome outcome = korvane::runProgram(console);
  // The terminal is put back by now: one plain line on what went wrong. The screen
  // keeps the report itself, as the program's screen has it.
  if (const int error = korvane::standardOutputError(); error != 0) return cannotWrite(error);
  if (!outcome.failureReport.empty())
    std::fprintf(stderr, "korvane: %s%s\n", outcome.failureReport.c_str(), outcome.failureContext.c_str());
  return outcome.status;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
  korvane::adoptHostUmask();
#endif
  if (argc >= 2 && korvane::isStudyCommand(argv[1]))
    return korvane::studyMain(argc, argv, korvane::readTerminalEnvironment());
  if (argc == 2 && isOption(argv[1], {"-h", "--help"})) return printed(helpText().c_str());
  if (argc == 2 && isOption(argv[1], {"--version"})) return printed("korvane " KORVANE_VERSION "\n");
  if (argc > 1) return notUnderstood(argc, argv);
  return dialogueMain(korvane::readTerminalEnvironment());
}
