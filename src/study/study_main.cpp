// The program's entry for the study commands: what they take of the terminal, the
// standard output and error, and a closed pipe.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "base/write_all.h"
#include "study/command_line.h"

namespace korvane {

namespace {

// A reader that has gone (a closed pipe) ends the process by SIGPIPE, quietly, as it
// ends the dialogue and any program that writes to a pipe.
void endByClosedPipe() {
  std::signal(SIGPIPE, SIG_DFL);
  std::raise(SIGPIPE);
}

}  // namespace

StudyEnvironment studyEnvironmentFor(const TerminalEnvironment& terminal) {
  StudyEnvironment env;
  if (terminal.rows > 0 && terminal.columns > 0) {
    env.terminalColumns = terminal.columns;
    env.terminalRows = terminal.rows;
  }
  env.utf8 = terminal.charset == Charset::Utf8;
  env.colour =
      terminal.outputIsTerminal && terminal.colours != ColourDepth::Monochrome && !terminal.cannotPlaceCursor;
  return env;
}

int studyMain(int argc, char** argv, const TerminalEnvironment& terminal) {
  // A closed pipe, and a file that passes the size limit (ulimit -f), are write errors
  // the commands report, not signals that end the program mid-write.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  CommandIo io;
  io.outFd = STDOUT_FILENO;  // a study's rows go out as they are computed
  io.ownsProcess = true;
  const int status = runCommand(args, io, studyEnvironmentFor(terminal));
  writeAll(STDERR_FILENO, io.err);
  if (io.closedPipe) endByClosedPipe();
  if (io.outError == 0 && !writeAll(STDOUT_FILENO, io.out)) io.outError = errno;
  if (io.outError != 0) {
    if (io.outError == EPIPE) endByClosedPipe();
    // The dialogue's line for the same fault.
    writeAll(STDERR_FILENO, std::string("korvane: cannot write the output: ") + std::strerror(io.outError) + "\n");
    return kExitFailure;
  }
  return status;
}

}  // namespace korvane
