// --out writes to what its path names, all in a private folder: regular files keep
// their permission bits, links stay links, FIFOs and sockets are written in place, the
// design file itself is refused, and an ending signal or the file-size limit leaves
// the old file and no temporary one.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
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
      // A path is quoted as every argument is: cut, and what a terminal acts on escaped.
      {(dir.path / "none" / "a\x1b[31m\x07\xe2\x80\xae").string(), "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const CommandRun run = runCommand({"design", "--out", c.path});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.io.err,
              "korvane design: cannot write the output: " + quotedArgument(c.path) + ": " + c.reason + "\n");
    EXPECT_LE(run.io.err.size(), 200u);
    EXPECT_EQ(run.io.err.find_first_of("\x1b\x07"), std::string::npos);
    EXPECT_EQ(run.io.err.find("\xe2\x80\xae"), std::string::npos);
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

// `--out path` as the command runs it, as an unprivileged user (nobody) when the test
// runs as root: returns the status, and 20 when the message does not hold `message`.
int asUnprivileged(const std::string& path, const std::string& message) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(30);
    const CommandRun run = runCommand({"design", "--format", "csv", "--out", path});
    _exit(run.io.err.find(message) == std::string::npos ? 20 : run.status);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct OwnedFile {
  std::string name;
  mode_t mode;
  uid_t owner;
};

// --out over what exists follows the shell's > rules: what > may write is written (in
// place where it cannot be replaced), what it may not is refused, and the message names
// the folder where the folder is the cause. The cases that need a second user run only
// as root.
TEST(OutFile, AnExistingFileIsWrittenWhereTheShellWouldWriteIt) {
  const std::string expected = runCommand({"design", "--format", "csv"}).io.out;
  const bool root = geteuid() == 0;
  struct Case {
    const char* what;
    std::string folderMode;  // "" a folder of the test's, "ro" read-only, "sticky"
    OwnedFile file;          // the file in it (owner 0: the test's own)
    bool needsRoot;
    int status;
    std::string message;
    mode_t modeAfter;  // 0: not checked
  };
  const std::vector<Case> cases = {
      {"a read-only file in a writable folder is refused",
       "",
       {"f", 0444, 0},
       false,
       1,
       "f: Permission denied",
       0},
      {"a writable file in a read-only folder is written in place", "ro", {"f", 0666, 0}, false, 0, "", 0666},
      {"a new file in a read-only folder: the folder is named",
       "ro",
       {"", 0, 0},
       false,
       1,
       "/new: the folder ",
       0},
      {"another user's writable file in a sticky folder is written in place",
       "sticky",
       {"f", 0666, 1234},
       true,
       0,
       "",
       0666},
      {"another user's set-user-ID file loses the bits with its owner",
       "",
       {"f", 04666, 1234},
       true,
       0,
       "",
       0666},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && !root) continue;
    TempDir dir;
    const fs::path folder = dir.path / "in";
    fs::create_directory(folder);
    const fs::path file = folder / (c.file.name.empty() ? "new" : c.file.name);
    if (!c.file.name.empty()) {
      dir.file("in/" + c.file.name, "old\n");
      if (c.file.owner != 0) {
        ASSERT_EQ(chown(file.c_str(), c.file.owner, c.file.owner), 0);
      }
      chmod(file.c_str(), c.file.mode);
    }
    // The folders the unprivileged user passes through; a sticky folder is another's.
    chmod(dir.path.c_str(), 0755);
    if (root && c.folderMode != "sticky") {
      ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    }
    chmod(folder.c_str(), c.folderMode == "ro" ? 0555 : c.folderMode == "sticky" ? 01777 : 0777);
    EXPECT_EQ(asUnprivileged(file.string(), c.message), c.status);
    if (c.status == 0) {
      EXPECT_EQ(readText(file), expected);
    } else if (!c.file.name.empty()) {
      EXPECT_EQ(readText(file), "old\n");
    }
    if (c.modeAfter != 0) {
      EXPECT_EQ(modeOf(file) & 07777, c.modeAfter);
    }
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
              c.file.name.empty() ? 0 : 1);
  }
}

TEST(OutFile, KeepsTheOwnerItCanAndNeverReplacesALink) {
  const std::string expected = runCommand({"design", "--format", "csv"}).io.out;
  TempDir dir;
  // Every name of a hard-linked file gets the output: it is written in place.
  const std::string linked = dir.file("linked.csv", "old\n");
  fs::create_hard_link(linked, dir.path / "other.csv");
  EXPECT_EQ(runCommand({"design", "--format", "csv", "--out", linked}).status, 0);
  EXPECT_EQ(readText(dir.path / "other.csv"), expected);
  EXPECT_EQ(fs::hard_link_count(linked), 2u);
  // A loop of links is refused, and the links stay links.
  fs::create_symlink("loop-b", dir.path / "loop-a");
  fs::create_symlink("loop-a", dir.path / "loop-b");
  const CommandRun loop = runCommand({"design", "--out", (dir.path / "loop-a").string()});
  EXPECT_EQ(loop.status, 1);
  EXPECT_NE(loop.io.err.find("loop-a: a loop of symbolic links, or a chain of more than 40"),
            std::string::npos)
      << loop.io.err;
  EXPECT_TRUE(fs::is_symlink(dir.path / "loop-a") && fs::is_symlink(dir.path / "loop-b"));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"linked.csv", "loop-a", "loop-b", "other.csv"}));
  // Root replaces another user's file with that user as its owner, its bits kept.
  if (geteuid() != 0) return;
  const std::string owned = dir.file("owned.csv", "old\n");
  ASSERT_EQ(chown(owned.c_str(), 1234, 1234), 0);
  chmod(owned.c_str(), 06755);
  EXPECT_EQ(runCommand({"design", "--format", "csv", "--out", owned}).status, 0);
  struct stat st {};
  stat(owned.c_str(), &st);
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 1234u);
  EXPECT_EQ(st.st_mode & 07777, 06755u);
  EXPECT_EQ(readText(owned), expected);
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
