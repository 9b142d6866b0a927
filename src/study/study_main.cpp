// The program's entry for the study commands: what the terminal is, the standard output
// and error, and a closed pipe.
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <cstdlib>

#include "study/command_line.h"
#include "study/out_file.h"

namespace korvane {

namespace {

StudyEnvironment environmentOfTerminal() {
  StudyEnvironment env;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    env.terminalColumns = size.ws_col;
    env.terminalRows = size.ws_row;
  }
  // The locale's character set, as the dialogue's screens take it: only a UTF-8 one
  // shows the braille cells.
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const std::string_view codeset = nl_langinfo(CODESET);
    env.utf8 = codeset == "UTF-8" || codeset == "utf8";
    std::setlocale(LC_CTYPE, "C");
  }
  const char* term = std::getenv("TERM");
  // NO_COLOR counts only when set and not empty, as the dialogue's screens take it.
  const char* noColour = std::getenv("NO_COLOR");
  env.colour = isatty(STDOUT_FILENO) == 1 && (noColour == nullptr || noColour[0] == '\0') &&
               (term == nullptr || std::string_view(term) != "dumb");
  return env;
}

}  // namespace

namespace {

// A reader that has gone (a closed pipe) ends the process by SIGPIPE, quietly, as it
// ends the dialogue and any program that writes to a pipe.
void endByClosedPipe() {
  std::signal(SIGPIPE, SIG_DFL);
  std::raise(SIGPIPE);
}

}  // namespace

int studyMain(int argc, char** argv) {
  // A closed pipe, and a file that passes the size limit (ulimit -f), are write errors
  // the commands report, not signals that end the program mid-write.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  CommandIo io;
  io.outFd = STDOUT_FILENO;  // a study's rows go out as they are computed
  const int status = runCommand(args, io, environmentOfTerminal());
  writeFully(STDERR_FILENO, io.err);
  if (io.closedPipe) endByClosedPipe();
  if (io.outError == 0 && !writeFully(STDOUT_FILENO, io.out)) io.outError = errno;
  if (io.outError != 0) {
    if (io.outError == EPIPE) endByClosedPipe();
    // The dialogue's line for the same fault.
    writeFully(STDERR_FILENO, std::string("korvane: cannot write the output: ") + std::strerror(io.outError) + "\n");
    return kExitFailure;
  }
  return status;
}

}  // namespace korvane
