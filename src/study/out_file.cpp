#include "study/out_file.h"

#include <climits>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/signals.h"
#include "base/write_all.h"
#include "design/draft.h"

namespace korvane {

namespace {

// The temporary file a signal handler removes; empty when there is none.
char gTemporary[PATH_MAX];

// The actions the output file's handlers replaced, put back when it is done.
struct sigaction gSaved[NSIG];
bool gTaken[NSIG];

extern "C" void removeTemporaryAndEnd(int sig) {
  if (gTemporary[0] != '\0') unlink(gTemporary);
  // SA_RESETHAND has put the default action back; the signal, blocked while this
  // handler runs, ends the process when it returns.
  raise(sig);
}

// SIGPIPE and SIGXFSZ come from a write of the output, which then fails (EPIPE, EFBIG)
// and is reported; every other signal that ends the process removes the temporary file
// first. A signal that was ignored stays ignored.
void takeEndingSignals() {
  for (int sig = 1; sig <= SIGRTMAX && sig < NSIG; ++sig) {
    if (!signalEndsTheProcess(sig)) continue;
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sigfillset(&sa.sa_mask);
    if (sig == SIGPIPE || sig == SIGXFSZ) {
      sa.sa_handler = SIG_IGN;
    } else {
      sa.sa_handler = removeTemporaryAndEnd;
      sa.sa_flags = SA_RESETHAND;
    }
    // Signals that glibc keeps for itself refuse sigaction and are left alone.
    gTaken[sig] = sigaction(sig, &sa, &gSaved[sig]) == 0;
  }
}

void putSignalsBack() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (gTaken[sig]) sigaction(sig, &gSaved[sig], nullptr);
    gTaken[sig] = false;
  }
}

std::string reason(const std::string& path, int error) { return path + ": " + std::strerror(error); }

std::string failed(OutFile& file, int error) {
  file.error = error;
  std::string why = reason(file.path, error);
  discardOutFile(file);
  return why;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path's symbolic links lead to; the last link's target when it does not
// exist yet (the file is then created there). `magic` is set when a link of the way is
// one of the kernel's (/proc, /dev/fd): what it names is an open file, not a path.
std::string followLinks(std::string path, bool& magic) {
  magic = false;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char target[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    if (n < 0) return path;
    if (path.starts_with("/proc/") || path.starts_with("/dev/fd/")) magic = true;
    const std::string to(target, static_cast<std::size_t>(n));
    if (to.starts_with('/')) {
      path = to;
    } else {
      std::string next = folderOf(path);
      next += '/';
      next += to;
      path = std::move(next);
    }
  }
  return path;  // a loop of links: open() reports it
}

// The temporary file's name beside `target`: the target's name with a suffix, or a
// name of its own when that would pass the longest file name.
std::string temporaryName(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  constexpr std::string_view kSuffix = ".tmp-XXXXXX";
  if (name.size() + kSuffix.size() <= NAME_MAX) return target + std::string(kSuffix);
  return folder + ".korvane-XXXXXX";
}

// The permissions a newly created file gets: 0666 less the umask.
mode_t newFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

int connectSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  const int error = errno;
  close(fd);
  errno = error;
  return -1;
}

// Creates the temporary file of the mkostemp `pattern` with the signals blocked, so that
// a handler never misses it; `keep` false unlinks it at once (a file of no name, which
// nothing can leave behind).
int createTemporary(OutFile& file, const std::string& pattern, bool keep) {
  std::string name = pattern;
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  int fd = -1;
  if (name.size() >= sizeof gTemporary) {
    errno = ENAMETOOLONG;
  } else {
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0 && keep) {
      std::memcpy(gTemporary, name.c_str(), name.size() + 1);
      file.temporary = name;
    } else if (fd >= 0) {
      unlink(name.c_str());
    }
  }
  const int error = errno;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return fd;
}

// The temporary file beside the target gets the old file's owner and group where this
// process may give them (as root), and its permission bits; the set-user-ID and
// set-group-ID bits only with the owner and group they were set for.
bool takeOverAttributes(int fd, const struct stat* old, mode_t mode) {
  if (old != nullptr) {
    struct stat now {};
    if (fstat(fd, &now) != 0) return false;
    if (now.st_uid != old->st_uid || now.st_gid != old->st_gid) {
      if (fchown(fd, old->st_uid, old->st_gid) != 0) (void)fchown(fd, static_cast<uid_t>(-1), old->st_gid);
      if (fstat(fd, &now) != 0) return false;
    }
    if (now.st_uid != old->st_uid) mode &= ~static_cast<mode_t>(S_ISUID);
    if (now.st_gid != old->st_gid) mode &= ~static_cast<mode_t>(S_ISGID);
  }
  return fchmod(fd, mode) == 0;
}

// A failure to make a file in the target's folder is the folder's.
bool folderRefuses(int error) { return error == EACCES || error == EPERM || error == EROFS; }

std::string folderReason(const OutFile& file, int error) {
  return file.path + ": the folder " + cut(folderOf(file.target)) + ": " + std::strerror(error);
}

// The output for a file written in place: a temporary file of no name, in the system's
// temporary folder, copied into the file only once complete.
int createDetachedTemporary(OutFile& file) {
  const char* folder = std::getenv("TMPDIR");
  std::string name = folder != nullptr && folder[0] == '/' ? folder : "/tmp";
  name += "/korvane-out-XXXXXX";
  return createTemporary(file, name, false);
}

// Opens the output for an existing regular file: the shell's > opens it for writing,
// and where that is refused (a read-only file) --out is refused too. The output goes
// to a temporary file renamed over it; a file with other hard links, or in a folder
// where no file can be made, is written in place instead, as > writes it, from a
// complete temporary file elsewhere (commitOutFile copies it in).
std::string openExisting(OutFile& file, const struct stat& st) {
  const int target = open(file.target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (target < 0) return failed(file, errno);
  if (st.st_nlink == 1) {
    file.fd = createTemporary(file, temporaryName(file.target), true);
    if (file.fd >= 0) {
      close(target);
      if (!takeOverAttributes(file.fd, &st, st.st_mode & 07777)) return failed(file, errno);
      return {};
    }
    if (!folderRefuses(errno)) {
      const int error = errno;
      close(target);
      return failed(file, error);
    }
  }
  file.inPlace = target;
  file.fd = createDetachedTemporary(file);
  if (file.fd < 0) return failed(file, errno);
  return {};
}

// Copies the complete temporary file `from` into the file written in place.
bool copyInto(int to, int from) {
  if (lseek(from, 0, SEEK_SET) != 0 || ftruncate(to, 0) != 0) return false;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return fsync(to) == 0;
    if (!writeAll(to, std::string_view(buffer, static_cast<std::size_t>(n)))) return false;
  }
}

}  // namespace

OutFile::~OutFile() { discardOutFile(*this); }

std::string openOutFile(const std::string& path, OutFile& file, bool takeSignals) {
  file.path = cut(path);
  file.target = path;
  if (takeSignals) takeEndingSignals();
  struct stat st {};
  const bool exists = stat(path.c_str(), &st) == 0;  // through the links
  bool magic = false;
  if (exists && S_ISSOCK(st.st_mode)) {
    file.fd = connectSocket(path);
  } else if (exists && !S_ISREG(st.st_mode)) {
    file.fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  } else if (file.target = followLinks(path, magic); exists && magic) {
    // An open file, as /dev/stdout names it: written after what it holds.
    file.fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
  } else if (file.target.ends_with('/')) {
    errno = EISDIR;
  } else if (struct stat last{}; lstat(file.target.c_str(), &last) == 0 && S_ISLNK(last.st_mode)) {
    // A loop of links, or too long a chain: a link is never replaced by a file. Said in
    // words of its own, the same from every C library.
    std::string why = file.path + ": a loop of symbolic links, or a chain of more than 40";
    file.error = ELOOP;
    discardOutFile(file);
    return why;
  } else if (exists) {
    return openExisting(file, st);
  } else {
    file.fd = createTemporary(file, temporaryName(file.target), true);
    if (file.fd < 0 && folderRefuses(errno)) {
      const int error = errno;
      std::string why = folderReason(file, error);
      file.error = error;
      discardOutFile(file);
      return why;
    }
    if (file.fd >= 0 && !takeOverAttributes(file.fd, nullptr, newFileMode())) return failed(file, errno);
  }
  if (file.fd < 0) return failed(file, errno);
  return {};
}

std::string writeOutFile(OutFile& file, std::string_view text) {
  if (!writeAll(file.fd, text)) return failed(file, errno);
  return {};
}

std::string commitOutFile(OutFile& file) {
  if (file.inPlace >= 0) {
    if (!copyInto(file.inPlace, file.fd)) return failed(file, errno);
    const int fd = file.inPlace;
    file.inPlace = -1;
    if (close(fd) != 0 && errno != EINTR) return failed(file, errno);
    discardOutFile(file);
    return {};
  }
  if (!file.temporary.empty() && fsync(file.fd) != 0) return failed(file, errno);
  if (!file.temporary.empty() && std::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
    // A sticky folder lets only a file's owner replace it, but > writes it in place.
    const int error = errno;
    const int target =
        error == EPERM || error == EACCES ? open(file.target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1;
    if (target < 0) return failed(file, error);
    file.inPlace = target;
    return commitOutFile(file);
  }
  const int fd = file.fd;
  file.fd = -1;
  if (close(fd) != 0 && errno != EINTR) return failed(file, errno);
  file.temporary.clear();
  discardOutFile(file);
  return {};
}

void discardOutFile(OutFile& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  if (file.inPlace >= 0) close(file.inPlace);
  file.inPlace = -1;
  if (!file.temporary.empty()) unlink(file.temporary.c_str());
  file.temporary.clear();
  gTemporary[0] = '\0';
  putSignalsBack();
}

bool sameRegularFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && S_ISREG(sa.st_mode) &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace korvane
