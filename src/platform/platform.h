// platform: the stand-in for the PC display and keyboard.
//
// Owns the standard host, the one the program runs on: the display is the terminal on
// standard output (the cell renderer) or, when standard output is not a terminal, a
// plain-text transcript of the screen; the keyboard is the terminal on standard input
// in raw mode (text in the locale's character set and escape sequences decoded) or,
// when standard input is not a terminal, its bytes taken as the keys themselves. Also
// owns the screen model (screen.h), the keys (keys.h), the Host record (host.h), code page 437 and the character sets
// (cp437.h), the key decoder (key_decoder.h), the renderer (renderer.h), the view of a
// small terminal (view.h), the terminfo lookup (terminfo.h) and the transcript
// (transcript.h). Calls: base, POSIX and the C++ standard library only.
#pragma once

#include <string>

#include "base/terminal_environment.h"
#include "platform/host.h"

namespace korvane {

// Takes over standard input and output for the run and returns the host on them. First
// of all a closed descriptor 0, 1 or 2 gets /dev/null (a closed standard input is an
// ended input, a closed standard output one that cannot be written). The terminal is
// put back as it was found by one teardown, whichever way the process ends: by
// Host::finish, by exit() without it, or by any signal whose default action ends the
// process (which then ends it). SIGINT is delivered as the Ctrl+Break key. While a
// terminal too small for a view shows the notice, keys (that key too) wait until the
// screen can be seen again. What the terminal is (character set, colours, abilities,
// size at the start) comes from `env`, the program's one reading of the environment.
// There is one standard host per process: a second call returns the same host.
Host openStandardHost(const TerminalEnvironment& env);

// Why the standard host could not take over the terminal, as a line for standard
// error, or "" when it could: a terminal that cannot place the cursor (TERM=dumb) on
// standard output, or a terminal whose settings cannot be taken. Nothing is then held.
std::string standardHostProblem();

// The error (an errno value) of the first write to standard output that failed, or 0.
// From then on the host writes nothing more and reads no more keys.
int standardOutputError();

}  // namespace korvane
