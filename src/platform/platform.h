// platform: the stand-in for the PC display and keyboard.
//
// Owns the standard host, the one the program runs on: the display is the terminal on
// standard output (the cell renderer) or, when standard output is not a terminal, a
// plain-text transcript of the screen; the keyboard is the terminal on standard input
// in raw mode (UTF-8 and escape sequences decoded) or, when standard input is not a
// terminal, its bytes taken as the keys themselves. Also owns the screen model
// (screen.h), the keys (keys.h), the Host record (host.h), the scripted host for tests
// (script_host.h), code page 437 (cp437.h), the key decoder (key_decoder.h), the
// renderer (renderer.h), the terminfo lookup (terminfo.h) and the transcript
// (transcript.h). Calls: POSIX and the C++
// standard library only.
#pragma once

#include "platform/host.h"

namespace korvane {

// Takes over standard input and output for the run and returns the host on them. The
// terminal is put back as it was found by Host::finish, and also when the process ends
// by exit() without it, and on SIGTERM, SIGHUP, SIGQUIT and the fatal signals (which
// then end the process). SIGINT is delivered as the Ctrl+Break key. There is one
// standard host per process: a second call returns the same host.
Host openStandardHost();

}  // namespace korvane
