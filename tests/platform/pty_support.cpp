#include "pty_support.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace korvane::test {

namespace {

using Clock = std::chrono::steady_clock;

void setEnvironment(const std::vector<std::string>& env) {
  for (const std::string& e : env) {
    const auto eq = e.find('=');
    if (eq == std::string::npos)
      unsetenv(e.c_str());
    else
      setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
  }
}

}  // namespace

PtySession::PtySession(int rows, int columns) : term(rows, columns) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) std::abort();
  tcgetattr(slave, &before);
}

PtySession::~PtySession() {
  if (waited > 0 && !exited) {
    if (pid > 0) kill(pid, SIGKILL);
    kill(waited, SIGKILL);
    waitpid(waited, nullptr, 0);
  }
  close(master);
  close(slave);
  if (foregroundRequest >= 0) close(foregroundRequest);
}

void PtySession::startFunction(const std::function<int()>& child, const std::vector<std::string>& env) {
  pid = fork();
  if (pid == 0) {
    close(master);
    login_tty(slave);
    setEnvironment({"TERM=xterm-256color", "COLORTERM", "LANG=C.UTF-8", "LC_ALL", "LC_CTYPE", "NO_COLOR"});
    setEnvironment(env);
    _exit(child());
  }
  waited = pid;
}

namespace {

// The job's shell: waits for the job to end and ends the same way. While the job is
// stopped the terminal is the shell's; a byte on `requests` is its `fg`.
[[noreturn]] void runJobShell(pid_t job, int requests) {
  // Taking the terminal from a background group, as the shell is then, sends SIGTTOU.
  signal(SIGTTOU, SIG_IGN);
  int status = 0;
  for (;;) {
    const pid_t r = waitpid(job, &status, WUNTRACED);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || !WIFSTOPPED(status)) break;
    tcsetpgrp(STDIN_FILENO, getpgrp());
    char request = 0;
    while (read(requests, &request, 1) < 0 && errno == EINTR) {
    }
    tcsetpgrp(STDIN_FILENO, job);
    kill(-job, SIGCONT);
  }
  if (WIFSIGNALED(status)) {
    signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 125);
}

}  // namespace

void PtySession::startJob(const std::function<int()>& child) {
  int report[2], requests[2];
  if (pipe(report) != 0 || pipe(requests) != 0) std::abort();
  waited = fork();
  if (waited == 0) {
    close(master);
    close(report[0]);
    close(requests[1]);
    login_tty(slave);
    setEnvironment({"TERM=xterm-256color", "COLORTERM", "LANG=C.UTF-8", "LC_ALL", "LC_CTYPE", "NO_COLOR"});
    const pid_t job = fork();
    if (job == 0) {
      close(requests[0]);
      setpgid(0, 0);
      sigset_t ttou, old;
      sigemptyset(&ttou);
      sigaddset(&ttou, SIGTTOU);
      sigprocmask(SIG_BLOCK, &ttou, &old);
      tcsetpgrp(STDIN_FILENO, getpid());
      sigprocmask(SIG_SETMASK, &old, nullptr);
      close(report[1]);
      _exit(child());
    }
    setpgid(job, job);
    [[maybe_unused]] const ssize_t n = write(report[1], &job, sizeof job);
    close(report[1]);
    runJobShell(job, requests[0]);
  }
  close(report[1]);
  close(requests[0]);
  foregroundRequest = requests[1];
  if (read(report[0], &pid, sizeof pid) != sizeof pid) pid = -1;
  close(report[0]);
}

void PtySession::continueInForeground() {
  [[maybe_unused]] const ssize_t n = write(foregroundRequest, "f", 1);
}

void PtySession::startProgram(const std::string& path, const std::string& directory,
                              const std::vector<std::string>& env) {
  startFunction(
      [&]() {
        if (chdir(directory.c_str()) != 0) return 126;
        // A test that ends the program by a fatal signal leaves no core file behind.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        return 127;
      },
      env);
}

void PtySession::send(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(master, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void PtySession::resize(int rows, int columns) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  term.resize(rows, columns);
  ioctl(master, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH to the program
}

void PtySession::readAvailable(int timeoutMs) {
  pollfd p{master, POLLIN, 0};
  while (poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN)) {
    char buffer[8192];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return;
    output.append(buffer, static_cast<std::size_t>(n));
    term.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    timeoutMs = 0;
  }
}

void PtySession::checkChild(int options) {
  if (exited || waited <= 0) return;
  int status = 0;
  const pid_t r = waitpid(waited, &status, WNOHANG | options);
  if (r != waited) return;
  waitStatus = status;
  if (WIFEXITED(status) || WIFSIGNALED(status)) exited = true;
}

bool PtySession::waitFor(const std::function<bool(const VirtualTerminal&)>& done, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    readAvailable(0);
    if (done(term)) return true;
    if (Clock::now() > end) return false;
    readAvailable(20);
  }
}

bool PtySession::waitForRow(int row, std::string_view text, std::chrono::milliseconds timeout) {
  return waitFor([&](const VirtualTerminal& t) { return t.rowText(row) == text; }, timeout);
}

bool PtySession::waitForExit(std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (!exited && Clock::now() < end) {
    readAvailable(20);
    checkChild(0);
  }
  readAvailable(50);
  return exited;
}

bool PtySession::waitForStop(std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (Clock::now() < end) {
    readAvailable(20);
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto paren = all.rfind(')');
    const bool stopped = paren != std::string::npos && paren + 2 < all.size() && all[paren + 2] == 'T';
    // A job's shell has taken the terminal back too.
    if (stopped && (foregroundRequest < 0 || tcgetpgrp(master) != pid)) return true;
  }
  return false;
}

namespace {

// The descriptors a process is blocked polling, when it polls with no time limit (poll
// with a timeout of -1, or ppoll with none); nothing otherwise.
std::vector<pollfd> pollingWithoutLimit(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream syscall(proc + "/syscall");  // "running", or the number and arguments
  long number = -1;
  unsigned long fds = 0, count = 0, timeout = 0;
  if (!(syscall >> number >> std::hex >> fds >> count >> timeout)) return {};
  bool noLimit = number == SYS_ppoll && timeout == 0;
#ifdef SYS_poll
  noLimit = noLimit || (number == SYS_poll && static_cast<int>(timeout) == -1);
#endif
  if (!noLimit || count == 0 || count > 16) return {};
  std::vector<pollfd> polled(count);
  const int mem = open((proc + "/mem").c_str(), O_RDONLY);
  if (mem < 0) return {};
  const auto bytes = static_cast<ssize_t>(count * sizeof(pollfd));
  const bool read = pread(mem, polled.data(), static_cast<std::size_t>(bytes), static_cast<off_t>(fds)) == bytes;
  close(mem);
  return read ? polled : std::vector<pollfd>{};
}

}  // namespace

bool PtySession::waitForKeyWait(std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (Clock::now() < end) {
    readAvailable(5);
    const std::vector<pollfd> polled = pollingWithoutLimit(pid);
    if (std::any_of(polled.begin(), polled.end(),
                    [](const pollfd& p) { return p.fd == STDIN_FILENO && (p.events & POLLIN) != 0; })) {
      readAvailable(0);  // all it wrote before it blocked
      return true;
    }
  }
  return false;
}

termios PtySession::settings() const {
  termios t{};
  tcgetattr(slave, &t);
  return t;
}

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

std::string describe(const termios& t) {
  std::ostringstream s;
  s << std::hex << "iflag " << t.c_iflag << " oflag " << t.c_oflag << " cflag " << t.c_cflag << " lflag "
    << t.c_lflag;
  return s.str();
}

}  // namespace korvane::test
