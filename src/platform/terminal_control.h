// platform: the process-wide hold on the terminal: raw mode, the signals, the wake-up
// pipe, and the one teardown that puts the terminal back.
//
// Raw mode is taken over termios and the saved settings are put back exactly. Signal
// handlers do only async-signal-safe work: a SIGINT (the platform's Ctrl+Break), a
// SIGWINCH and a SIGCONT are recorded and announced by a byte on a pipe that the key
// wait polls; SIGTSTP puts the terminal back and stops, and SIGCONT's handler alone
// takes raw mode back. Every signal whose default action ends the process puts the
// terminal back and then ends the process by the same signal. Every end of the process
// takes the same teardown (the prepared restore bytes, then the saved settings): the
// host's finish, exit(), those signals. There is one terminal per process, so this
// state is global. Calls: POSIX only.
#pragma once

#include <string_view>

namespace korvane {

// Takes the terminal on `inputFd` (when it is one) into raw mode, installs the signal
// handlers and has exit() release the terminal; `outputIsTerminal` says whether the
// restore bytes are written to standard output. Returns 0, or the error (an errno
// value) that kept it from making the wake-up pipe or from taking raw mode; nothing is
// then held.
int takeTerminal(int inputFd, bool inputIsTerminal, bool outputIsTerminal);

// The teardown: writes the restore bytes, puts the terminal's settings back as they
// were found (keys typed ahead are dropped) and the signal handlers back as they were.
// Runs once; later calls, and calls before takeTerminal, do nothing.
void releaseTerminal();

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

// The size of the terminal on `fd`, when it is one that knows its size; rows and
// columns are left alone otherwise. The writes go through base's writeAll.
bool readTerminalSize(int fd, int& rows, int& columns);

}  // namespace korvane
