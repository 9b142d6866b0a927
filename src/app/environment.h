// app: the one reading of the environment that both front ends are given.
#pragma once

#include "base/terminal_environment.h"

namespace korvane {

// Reads the locale's character set (the locale is put back to "C" afterwards, so that
// nothing else depends on it), NO_COLOR, COLORTERM and TERM, whether standard input and
// output are terminals and the size of the one on standard output.
TerminalEnvironment readTerminalEnvironment();

}  // namespace korvane
