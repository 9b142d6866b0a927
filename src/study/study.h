// study: the command-line front end for design studies.
//
// Owns the commands `korvane design`, `korvane study` and `korvane plot`: design files
// (toml++), the command line (CLI11), structured output (text, JSON through
// nlohmann-json, CSV), unit conversion at the edges, and the charts' data. Computes
// every design with the model's own procedures, so its numbers are the dialogue's.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <thread>
#include <string_view>
#include <vector>

#include "base/terminal_environment.h"

namespace korvane {

// What a command needs to know of where it runs.
struct StudyEnvironment {
  int terminalColumns = 80;  // the size the terminal chart is drawn to
  int terminalRows = 24;
  bool colour = false;       // the terminal chart in colour
  bool utf8 = true;          // the terminal shows UTF-8 (else the chart is in ASCII)
  std::size_t maxStudyPoints = 1000000;  // the most designs a study or a --vary range may have
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());  // --jobs when not given
};

// What a command writes to the standard output and the standard error. In process the
// output is kept in `out`; with `outFd` set it is written there as it is produced
// (a study's rows as they are computed), and `outError` keeps the errno of a write
// that failed, which ends the command.
struct CommandIo {
  std::string out;
  std::string err;
  int outFd = -1;
  int outError = 0;
  bool closedPipe = false;  // the --out file was a pipe whose reader had gone
  // The process is the command-line program's (studyMain): --out may take the signals
  // that end it, to remove its temporary file. In a library, nothing is taken.
  bool ownsProcess = false;
  bool outClosed = false;  // standard output was closed at the start: writing there fails (EBADF)
};

// Exit status of a command line that is not understood.
constexpr int kExitUsage = 2;

bool isStudyCommand(std::string_view word);

// An argument as every message quotes it: cut to a readable length, its control
// characters and the characters that reorder a line (U+202E) escaped.
std::string quotedArgument(std::string_view argument);

// Runs one command; `args` starts with the command's name ("design", "study", "plot").
// A file named by --out is written whole or not at all; everything else goes to `io`.
// Returns the exit status: 0, 1 for a design that fails or an output that cannot be
// written, 2 for a command line or design file that is not understood.
int runCommand(const std::vector<std::string>& args, CommandIo& io, const StudyEnvironment& env);

// What the commands take of the program's one reading of the terminal: its size, a
// UTF-8 character set (else the chart is in ASCII, as the dialogue's screens use
// stand-ins there) and colour (a terminal on standard output that can place the
// cursor, with NO_COLOR unset or empty, as on the dialogue's screens).
StudyEnvironment studyEnvironmentFor(const TerminalEnvironment& terminal);

// The program's entry for the commands: argv[1] is the command. Writes the output and
// the messages; a closed output pipe ends the process by SIGPIPE, as the dialogue.
int studyMain(int argc, char** argv, const TerminalEnvironment& terminal);

}  // namespace korvane
