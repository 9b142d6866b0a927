#include "platform/terminal_control.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace korvane {

namespace {

// The signals that end the process: the terminal is put back first, then the signal is
// raised again with its default action so the process ends by it.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kAnnouncedSignals[] = {SIGINT, SIGWINCH, SIGCONT};

struct RestoreBuffer {
  char bytes[64];
  volatile std::size_t length;
};

// Everything the signal handlers read or write.
struct TerminalHold {
  bool taken = false;
  int inputFd = -1;
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  termios saved{};
  termios raw{};
  volatile sig_atomic_t rawActive = 0;
  int wakeRead = -1;
  int wakeWrite = -1;
  volatile sig_atomic_t breaks = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  // Set by a handler after its flag and before its wake-up byte: while it is clear there
  // is nothing to take, and the key path makes no system call for signals.
  std::atomic<bool> announced{false};
  // Two buffers, so a handler never reads one that is being filled.
  RestoreBuffer restore[2]{};
  volatile sig_atomic_t restoreIndex = 0;
};
TerminalHold hold;
static_assert(std::atomic<bool>::is_always_lock_free, "set from signal handlers");

void wake() {
  hold.announced.store(true);
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a wake-up; nothing is lost.
  [[maybe_unused]] const ssize_t n = write(hold.wakeWrite, &byte, 1);
  errno = saved;
}

// Async-signal-safe: tcsetattr and write only.
void restoreFromHandler() {
  if (hold.rawActive) tcsetattr(hold.inputFd, TCSANOW, &hold.saved);
  if (hold.outputIsTerminal) {
    const RestoreBuffer& b = hold.restore[hold.restoreIndex];
    std::size_t done = 0;
    while (done < b.length) {
      const ssize_t n = write(STDOUT_FILENO, b.bytes + done, b.length - done);
      if (n > 0)
        done += static_cast<std::size_t>(n);
      else if (!(n < 0 && errno == EINTR))
        break;
    }
  }
}

void setHandler(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

void onEndingSignal(int sig) {
  restoreFromHandler();
  setHandler(sig, SIG_DFL, 0);
  // Blocked while this handler runs; delivered with the default action on return.
  raise(sig);
}

void onStop(int) {
  const int savedErrno = errno;
  restoreFromHandler();
  setHandler(SIGTSTP, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Continued: SIGCONT's handler takes raw mode back and asks for a redraw.
  sigprocmask(SIG_BLOCK, &set, nullptr);
  setHandler(SIGTSTP, onStop, SA_RESTART);
  errno = savedErrno;
}

void onContinue(int) {
  const int savedErrno = errno;
  if (hold.rawActive) tcsetattr(hold.inputFd, TCSANOW, &hold.raw);
  hold.continued = 1;
  wake();
  errno = savedErrno;
}

void onInterrupt(int) {
  hold.breaks = hold.breaks + 1;
  wake();
}

void onResize(int) {
  hold.resized = 1;
  wake();
}

// No ICANON, ECHO or ISIG (Ctrl+C arrives as byte 3), no IEXTEN (Ctrl+V and Ctrl+O
// arrive), no IXON (Ctrl+S and Ctrl+Q arrive), no ICRNL (ENTER arrives as 13). No
// OPOST: the renderer sends exactly the bytes it means (its "\r\n" would otherwise go
// out as "\r\r\n"); the saved settings bring translation back at the release.
termios rawModeOf(const termios& t) {
  termios raw = t;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

bool makeWakePipe() {
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  hold.wakeRead = fds[0];
  hold.wakeWrite = fds[1];
  return true;
}

// The dispositions found at start, put back at the release. A signal that was ignored
// at start (SIGHUP under nohup, SIGINT in a background job) stays ignored.
struct sigaction savedActions[NSIG];
bool handled[NSIG];

void takeSignal(int sig, void (*handler)(int), int flags) {
  if (sigaction(sig, nullptr, &savedActions[sig]) != 0) return;
  if (savedActions[sig].sa_handler == SIG_IGN) return;
  setHandler(sig, handler, flags);
  handled[sig] = true;
}

void installHandlers() {
  takeSignal(SIGINT, onInterrupt, SA_RESTART);
  takeSignal(SIGCONT, onContinue, SA_RESTART);
  if (hold.outputIsTerminal) takeSignal(SIGWINCH, onResize, SA_RESTART);
  if (!hold.inputIsTerminal && !hold.outputIsTerminal) return;
  takeSignal(SIGTSTP, onStop, SA_RESTART);
  for (int sig : kEndingSignals) takeSignal(sig, onEndingSignal, SA_RESETHAND);
}

void removeHandlers() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (!handled[sig]) continue;
    sigaction(sig, &savedActions[sig], nullptr);
    handled[sig] = false;
  }
}

}  // namespace

bool takeTerminal(int inputFd, bool inputIsTerminal, bool outputIsTerminal) {
  if (hold.taken) return true;
  if (!makeWakePipe()) return false;
  hold.inputFd = inputFd;
  hold.inputIsTerminal = inputIsTerminal;
  hold.outputIsTerminal = outputIsTerminal;
  if (inputIsTerminal && tcgetattr(inputFd, &hold.saved) == 0) {
    hold.raw = rawModeOf(hold.saved);
    // Handlers first would restore settings not yet saved; raw mode first could be
    // left behind by a signal in between. Block the signals across both.
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    installHandlers();
    if (tcsetattr(inputFd, TCSAFLUSH, &hold.raw) == 0) hold.rawActive = 1;
    sigprocmask(SIG_SETMASK, &old, nullptr);
  } else {
    hold.inputIsTerminal = false;
    installHandlers();
  }
  hold.taken = true;
  return true;
}

void releaseTerminal() {
  if (!hold.taken) return;
  hold.taken = false;
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  if (hold.rawActive) tcsetattr(hold.inputFd, TCSAFLUSH, &hold.saved);
  hold.rawActive = 0;
  removeHandlers();
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void reenterRawMode() {
  if (hold.rawActive) tcsetattr(hold.inputFd, TCSANOW, &hold.raw);
}

void setRestoreBytes(std::string_view bytes) {
  const int next = 1 - hold.restoreIndex;
  RestoreBuffer& b = hold.restore[next];
  const std::size_t n = std::min(bytes.size(), sizeof b.bytes - 1);
  std::memcpy(b.bytes, bytes.data(), n);
  b.length = n;
  std::atomic_signal_fence(std::memory_order_release);
  hold.restoreIndex = next;
}

int wakeFd() { return hold.wakeRead; }

SignalEvents takeSignalEvents() {
  // Cleared before the pipe is emptied: a signal after this point either leaves its byte
  // in the pipe or has set its flag before the flags are read below.
  if (!hold.announced.exchange(false)) return {};
  char drain[64];
  while (hold.wakeRead >= 0 && read(hold.wakeRead, drain, sizeof drain) > 0) {
  }
  SignalEvents e;
  // Each flag is taken by swapping in zero with the signals held back, so none is lost
  // between reading and clearing.
  sigset_t announced, old;
  sigemptyset(&announced);
  for (int sig : kAnnouncedSignals) sigaddset(&announced, sig);
  sigprocmask(SIG_BLOCK, &announced, &old);
  e.breaks = hold.breaks;
  e.resized = hold.resized != 0;
  e.continued = hold.continued != 0;
  hold.breaks = 0;
  hold.resized = 0;
  hold.continued = 0;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return e;
}

bool writeAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, -1);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace korvane
