// base: which signals end the process by their default action, for every part that
// must tidy up before such an end (the terminal put back, a temporary file removed).
// Calls nothing but the C library's signal numbers.
#pragma once

#include <csignal>

namespace korvane {

// The signals whose default action does not end the process (it ignores them, stops or
// continues it), and SIGKILL, which cannot be caught. Every other signal from 1 to
// SIGRTMAX ends it (terminate or core).
inline constexpr int kSignalsThatDoNotEnd[] = {SIGCHLD, SIGCONT, SIGURG,  SIGWINCH, SIGSTOP,
                                               SIGTSTP, SIGTTIN, SIGTTOU, SIGKILL};

inline bool signalEndsTheProcess(int sig) {
  for (int s : kSignalsThatDoNotEnd)
    if (s == sig) return false;
  return true;
}

}  // namespace korvane
