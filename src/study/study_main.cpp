// The program's entry for the study commands: what they take of the terminal, the
// standard output and error, and a closed pipe.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "base/write_all.h"
#include "study/command_line.h"

namespace korvane {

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
  // A closed pipe is a write error, not a signal that kills the program.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  CommandIo io;
  const int status = runCommand(args, io, studyEnvironmentFor(terminal));
  writeAll(STDERR_FILENO, io.err);
  // A reader that has gone (a closed pipe) ends the command quietly.
  if (!writeAll(STDOUT_FILENO, io.out) && errno != EPIPE) {
    writeAll(STDERR_FILENO,
             "korvane " + args[0] + ": cannot write the output: " + std::strerror(errno) + "\n");
    return kExitUsage;
  }
  return status;
}

}  // namespace korvane
