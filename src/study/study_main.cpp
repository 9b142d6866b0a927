// The program's entry for the study commands: what they take of the terminal, the
// standard output and error, and a closed pipe.
#include <fcntl.h>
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
  // A runtime without signals (WebAssembly) goes on: it ends with the status a shell
  // shows for that signal.
  _exit(128 + SIGPIPE);
}

// Descriptors 0, 1 and 2 are open before anything else is, as for the dialogue: a
// closed one gets /dev/null, so that no design file or --out file opened later takes
// its place. Returns whether standard output was closed; false with errno when
// /dev/null cannot be opened.
bool openClosedStandardDescriptors(bool& outputClosed) {
  outputClosed = false;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: this one, since the ones below it are open.
    const int opened = open("/dev/null", (fd == 0 ? O_RDONLY : O_WRONLY) | O_NOCTTY);
    if (opened != fd) {
      if (opened >= 0) close(opened);
      return false;
    }
    if (fd == STDOUT_FILENO) outputClosed = true;
  }
  return true;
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
  bool outputClosed = false;
  if (!openClosedStandardDescriptors(outputClosed)) {
    writeAll(STDERR_FILENO, std::string("korvane: cannot open /dev/null for a closed standard descriptor: ") +
                                std::strerror(errno) + "\n");
    return kExitUsage;
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  CommandIo io;
  io.outFd = STDOUT_FILENO;  // a study's rows go out as they are computed
  io.ownsProcess = true;
  io.outClosed = outputClosed;
  const int status = runCommand(args, io, studyEnvironmentFor(terminal));
  writeAll(STDERR_FILENO, io.err);
  if (io.closedPipe) endByClosedPipe();
  if (io.outError == 0 && !io.out.empty() && outputClosed) io.outError = EBADF;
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
