// --out writes to what its path names, all in a private folder: regular files keep
// their permission bits, links stay links, FIFOs and sockets are written in place, the
// design file itself is refused, and an ending signal or the file-size limit leaves
// the old file and no temporary one.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <future>

#include "study/out_file.h"
#include "study_support.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using test::CommandRun;
using test::readText;
using test::runCommand;
using test::TempDir;

// Everything that arrives on `fd` until the writer closes it.
std::string readAllFrom(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return text;
}

mode_t modeOf(const fs::path& p) {
  struct stat st {};
  lstat(p.c_str(), &st);
  return st.st_mode;
}

struct PathCase {
  const char* what;
  // Makes the path in `dir` and returns it; `received` is what a reader of it got, when
  // the check needs one.
  std::function<std::string(const TempDir& dir, std::future<std::string>& received)> make;
  // The path's state after the command; `expected` is the command's output.
  std::function<void(const TempDir& dir, const std::string& expected, std::future<std::string>& received)> check;
};

TEST(OutFile, WritesToWhatThePathNames) {
  const std::string expected = runCommand({"design", "--format", "csv"}).io.out;
  const std::vector<PathCase> cases = {
      {"an existing file keeps its permission bits",
       [](const TempDir& dir, auto&) {
         const std::string path = dir.file("private.csv", "old\n");
         chmod(path.c_str(), 0600);
         return path;
       },
       [](const TempDir& dir, const std::string& text, auto&) {
         EXPECT_EQ(modeOf(dir.path / "private.csv") & 07777, 0600u);
         EXPECT_EQ(readText(dir.path / "private.csv"), text);
         EXPECT_EQ(dir.names(), std::vector<std::string>{"private.csv"});
       }},
      {"a link stays a link, and the file it points to is replaced beside itself",
       [](const TempDir& dir, auto&) {
         fs::create_directory(dir.path / "real");
         dir.file("real/data.csv", "old\n");
         fs::create_symlink("real/data.csv", dir.path / "link.csv");
         return (dir.path / "link.csv").string();
       },
       [](const TempDir& dir, const std::string& text, auto&) {
         EXPECT_TRUE(fs::is_symlink(dir.path / "link.csv"));
         EXPECT_EQ(fs::read_symlink(dir.path / "link.csv"), "real/data.csv");
         EXPECT_EQ(readText(dir.path / "real/data.csv"), text);
         EXPECT_EQ(dir.names(), (std::vector<std::string>{"link.csv", "real"}));
         EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "real"), fs::directory_iterator()), 1);
       }},
      {"a link to nothing yet creates the file it points to",
       [](const TempDir& dir, auto&) {
         fs::create_symlink(dir.path / "made.csv", dir.path / "link.csv");
         return (dir.path / "link.csv").string();
       },
       [](const TempDir& dir, const std::string& text, auto&) {
         EXPECT_TRUE(fs::is_symlink(dir.path / "link.csv"));
         EXPECT_EQ(readText(dir.path / "made.csv"), text);
       }},
      {"a file name of 254 bytes",
       [](const TempDir& dir, auto&) { return (dir.path / std::string(254, 'n')).string(); },
       [](const TempDir& dir, const std::string& text, auto&) {
         EXPECT_EQ(readText(dir.path / std::string(254, 'n')), text);
         EXPECT_EQ(dir.names(), std::vector<std::string>{std::string(254, 'n')});
       }},
      {"a FIFO is written in place",
       [](const TempDir& dir, std::future<std::string>& received) {
         const std::string path = (dir.path / "fifo").string();
         mkfifo(path.c_str(), 0600);
         received = std::async(std::launch::async, [path] { return readAllFrom(open(path.c_str(), O_RDONLY)); });
         return path;
       },
       [](const TempDir& dir, const std::string& text, std::future<std::string>& received) {
         EXPECT_EQ(received.get(), text);
         EXPECT_TRUE(S_ISFIFO(modeOf(dir.path / "fifo")));
         EXPECT_EQ(dir.names(), std::vector<std::string>{"fifo"});
       }},
      {"a socket is written in place",
       [](const TempDir& dir, std::future<std::string>& received) {
         const std::string path = (dir.path / "socket").string();
         const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
         EXPECT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         EXPECT_EQ(listen(listener, 1), 0);
         received = std::async(std::launch::async, [listener] {
           const std::string text = readAllFrom(accept(listener, nullptr, nullptr));
           close(listener);
           return text;
         });
         return path;
       },
       [](const TempDir& dir, const std::string& text, std::future<std::string>& received) {
         EXPECT_EQ(received.get(), text);
         EXPECT_TRUE(S_ISSOCK(modeOf(dir.path / "socket")));
       }},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::future<std::string> received;
    const std::string path = c.make(dir, received);
    const CommandRun run = runCommand({"design", "--format", "csv", "--out", path});
    EXPECT_EQ(run.status, 0) << run.io.err;
    EXPECT_EQ(run.io.err, "");
    c.check(dir, expected, received);
  }
}

TEST(OutFile, WhatCannotBeWrittenIsStatusOneWithItsReason) {
  TempDir dir;
  fs::create_directory(dir.path / "folder");
  struct Case {
    std::string path;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {(dir.path / "folder").string(), "Is a directory"},
      {(dir.path / "folder").string() + "/", "Is a directory"},
      {(dir.path / "none" / "x.csv").string(), "No such file or directory"},
      {(dir.path / std::string(256, 'n')).string(), "File name too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const CommandRun run = runCommand({"design", "--out", c.path});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.io.err, "korvane design: cannot write the output: " + c.path + ": " + c.reason + "\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"folder"});
    EXPECT_TRUE(fs::is_empty(dir.path / "folder"));
  }
}

TEST(OutFile, TheDesignFileItselfIsRefusedBeforeAnythingIsWritten) {
  TempDir dir;
  const std::string design = dir.file("d.toml", "B = 45\n");
  fs::create_symlink("d.toml", dir.path / "link.toml");
  fs::create_hard_link(design, dir.path / "hard.toml");
  for (const std::string& out : {design, (dir.path / "link.toml").string(), (dir.path / "hard.toml").string()}) {
    SCOPED_TRACE(out);
    for (const char* command : {"design", "study", "plot"}) {
      std::vector<std::string> args = {command, design, "--out", out};
      if (std::string(command) == "study") args.insert(args.end(), {"--vary", "W=600:700:50"});
      const CommandRun run = runCommand(args);
      EXPECT_EQ(run.status, 2);
      EXPECT_NE(run.io.err.find(": the design file " + design + " itself; accepted: another file"), std::string::npos)
          << run.io.err;
      EXPECT_EQ(readText(design), "B = 45\n");
    }
  }
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"d.toml", "hard.toml", "link.toml"}));
}

// In a child process: an output file half written, then `end` (raise a signal, or pass
// the size limit). Returns the child's wait status.
int inChild(const std::string& path, const std::function<int(OutFile&)>& end) {
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // As a program started from an interactive shell has them (a background job of a
    // script starts with SIGINT and SIGQUIT ignored, and ignored signals stay so).
    for (int sig = 1; sig < NSIG; ++sig) std::signal(sig, SIG_DFL);
    OutFile file;
    if (!openOutFile(path, file, true).empty() || !writeOutFile(file, "half of it\n").empty()) _exit(10);
    _exit(end(file));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(OutFile, EverySignalThatEndsTheProgramRemovesTheTemporaryFile) {
  TempDir dir;
  const std::string target = dir.file("out.csv", "old\n");
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
                  SIGRTMIN + 2, SIGRTMAX}) {
    SCOPED_TRACE(strsignal(sig));
    const int status = inChild(target, [sig](OutFile&) {
      raise(sig);
      return 11;
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.csv"});
    EXPECT_EQ(readText(target), "old\n");
  }
}

volatile std::sig_atomic_t gHostSignals = 0;
extern "C" void countHostSignal(int) { gHostSignals = gHostSignals + 1; }

// Where Korvane is a library, an output file being written leaves the host program's
// handlers alone; the command-line program's takes them and puts them back after.
TEST(OutFile, OnlyTheCommandLineProgramTakesTheSignals) {
  TempDir dir;
  const std::string target = dir.file("out.csv", "old\n");
  struct sigaction host {};
  host.sa_handler = countHostSignal;
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGUSR1, &host, &before), 0);
  const auto handlerNow = [] {
    struct sigaction now {};
    sigaction(SIGUSR1, nullptr, &now);
    return now.sa_handler;
  };
  for (const bool takeSignals : {false, true}) {
    SCOPED_TRACE(takeSignals ? "the program's" : "a library's");
    gHostSignals = 0;
    {
      OutFile file;
      ASSERT_EQ(openOutFile(target, file, takeSignals), "");
      EXPECT_EQ(handlerNow() == &countHostSignal, !takeSignals);
      if (!takeSignals) {
        raise(SIGUSR1);
        EXPECT_EQ(gHostSignals, 1);
        EXPECT_EQ(dir.names().size(), 2u);  // the temporary file is still there
      }
      EXPECT_EQ(commitOutFile(file), "");
    }
    EXPECT_EQ(handlerNow(), &countHostSignal);
  }
  sigaction(SIGUSR1, &before, nullptr);
}

TEST(OutFile, TheFileSizeLimitIsAWriteErrorAndLeavesTheOldFile) {
  TempDir dir;
  const std::string target = dir.file("out.csv", "old\n");
  const int status = inChild(target, [](OutFile& file) {
    const rlimit small{64, 64};
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string reason = writeOutFile(file, std::string(1000, 'x'));
    return reason.ends_with("out.csv: File too large") && file.error == EFBIG ? 0 : 12;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(dir.names(), std::vector<std::string>{"out.csv"});
  EXPECT_EQ(readText(target), "old\n");
}

}  // namespace
}  // namespace korvane
