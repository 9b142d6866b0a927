// platform: the stand-in for the PC display and keyboard.
//
// Owns the standard host, the one the program runs on: the display is the terminal on
// standard output (the cell renderer) or, when standard output is not a terminal, a
// plain-text transcript of the screen; the keyboard is the terminal on standard input
// in raw mode (text in the locale's character set and escape sequences decoded) or,
// when standard input is not a terminal, its bytes taken as the keys themselves. Also
// owns the screen model (screen.h), the keys (keys.h), the Host record (host.h), the
// scripted host for tests (script_host.h), code page 437 and the character sets
// (cp437.h), the key decoder (key_decoder.h), the renderer (renderer.h), the view of a
// small terminal (view.h) and the transcript (transcript.h). Calls: POSIX and the C++
// standard library only.
#pragma once

#include "platform/host.h"

namespace korvane {

// Takes over standard input and output for the run and returns the host on them. The
// terminal is put back as it was found by Host::finish, and also when the process ends
// by exit() without it, and on SIGTERM, SIGHUP, SIGQUIT and the fatal signals (which
// then end the process). SIGINT is delivered as the Ctrl+Break key. While a terminal too
// small for a view shows the notice, keys (that key too) wait until the screen can be
// seen again. The locale's character set and NO_COLOR are read once, here. There is
// one standard host per process: a second call returns the same host.
Host openStandardHost();

}  // namespace korvane
