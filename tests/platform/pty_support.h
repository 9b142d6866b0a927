// A pseudo-terminal with a terminal emulator on its master side: starts a program (or a
// function in a child process) on the slave side as a user's terminal would, sends it
// keys and reads what it draws.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vterm_support.h"

namespace korvane::test {

struct PtySession {
  int master = -1;
  int slave = -1;  // kept open, so the terminal's settings can be read after the end
  pid_t pid = -1;     // the program's process, to send signals to
  pid_t waited = -1;  // the process whose end is the program's end (the job's shell, for a job)
  int foregroundRequest = -1;  // a byte here asks the job's shell to continue a stopped job
  VirtualTerminal term;
  termios before{};  // the terminal's settings before the program started
  bool exited = false;
  int waitStatus = 0;
  std::string output;  // every byte the program wrote

  PtySession(int rows, int columns);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Runs `path` in `directory` with the environment variables `env` ("NAME=value")
  // added; stdin, stdout and stderr are the terminal.
  void startProgram(const std::string& path, const std::string& directory, const std::vector<std::string>& env);
  // Runs `child` in a child process on the terminal; its result is the exit status.
  void startFunction(const std::function<int()>& child, const std::vector<std::string>& env = {});
  // Runs `child` as a shell runs a job: in a process group of its own in the terminal's
  // foreground, below a session leader. (The kernel does not stop a process by SIGTSTP
  // when its group has no parent in the session.) When the job stops, the shell takes
  // the terminal into its own foreground, as a shell does to read the next command: a
  // resize then signals the shell, not the job.
  void startJob(const std::function<int()>& child);
  // The shell's `fg`: gives the terminal back to the stopped job and continues it.
  void continueInForeground();

  void send(std::string_view bytes);
  void resize(int rows, int columns);
  // Reads output into the emulator until `done` holds (true) or the time is up (false).
  bool waitFor(const std::function<bool(const VirtualTerminal&)>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool waitForRow(int row, std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits for the program to end and reads all it wrote.
  bool waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits until the program has stopped (SIGTSTP) and its shell holds the terminal;
  // works for a job only.
  bool waitForStop(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits until the program blocks in poll on its standard input with no time limit: it
  // waits for a key, and only input or a signal wakes it. Everything it wrote before is
  // then in the emulator. Read from /proc (Linux).
  bool waitForKeyWait(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The terminal's settings now.
  termios settings() const;

 private:
  void readAvailable(int timeoutMs);
  void checkChild(int options);
};

// The settings that a program must leave as it found them.
bool sameSettings(const termios& a, const termios& b);

std::string describe(const termios& t);

}  // namespace korvane::test
