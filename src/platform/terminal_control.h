// platform: the process-wide hold on the terminal: raw mode, the signals, the wake-up
// pipe.
//
// Raw mode is taken over termios and the saved settings are put back exactly. Signal
// handlers do only async-signal-safe work: a SIGINT (the platform's Ctrl+Break), a
// SIGWINCH and a SIGCONT are recorded and announced by a byte on a pipe that the key
// wait polls; SIGTSTP puts the terminal back and stops; SIGTERM, SIGHUP, SIGQUIT and
// the fatal signals put the terminal back and end the process by the same signal.
// There is one terminal per process, so this state is global. Calls: POSIX only.
#pragma once

#include <string_view>

namespace korvane {

// Takes the terminal on `inputFd` (when it is one) into raw mode and installs the
// signal handlers; `outputIsTerminal` says whether the restore bytes are written to
// standard output. Returns false when the wake-up pipe cannot be made.
bool takeTerminal(int inputFd, bool inputIsTerminal, bool outputIsTerminal);

// Puts the terminal back as it was found and the signal handlers back to their
// defaults. Runs once; later calls do nothing.
void releaseTerminal();

// Goes back into raw mode after the process was continued.
void reenterRawMode();

// The bytes that the signal handlers write to the terminal before it is released
// (colours reset, cursor shown). Up to 63 bytes are kept.
void setRestoreBytes(std::string_view bytes);

// The read end of the wake-up pipe: readable when a signal has come.
int wakeFd();

struct SignalEvents {
  int breaks = 0;        // SIGINTs since the last call
  bool resized = false;  // SIGWINCH
  bool continued = false;  // SIGCONT
};

// Empties the wake-up pipe and returns what has come since the last call.
SignalEvents takeSignalEvents();

// Writes all of `bytes` to `fd`, going on after interruptions and partial writes.
// Returns false when the output has failed.
bool writeAll(int fd, std::string_view bytes);

}  // namespace korvane
