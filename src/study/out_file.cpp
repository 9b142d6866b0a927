#include "study/out_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "base/write_all.h"

namespace korvane {

namespace {

// The temporary file a signal handler removes; empty when there is none.
char gTemporary[4096];

extern "C" void removeTemporaryAndEnd(int signal) {
  if (gTemporary[0] != '\0') unlink(gTemporary);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

struct TemporaryGuard {
  std::vector<void (*)(int)> previous;
  explicit TemporaryGuard(const std::string& path) {
    std::strncpy(gTemporary, path.c_str(), sizeof gTemporary - 1);
    for (int s : kEndingSignals) previous.push_back(std::signal(s, removeTemporaryAndEnd));
  }
  ~TemporaryGuard() {
    for (std::size_t i = 0; i < previous.size(); ++i) std::signal(kEndingSignals[i], previous[i]);
    gTemporary[0] = '\0';
  }
  TemporaryGuard(const TemporaryGuard&) = delete;
  TemporaryGuard& operator=(const TemporaryGuard&) = delete;
};

std::string reason(const std::string& path, const char* what) {
  return path + ": " + what + ": " + std::strerror(errno);
}

// The permissions a newly created file gets: 0666 less the umask.
mode_t newFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string writeFileAtomically(const std::string& path,
                                const std::function<std::string(const std::string& temporary)>& write) {
  std::string temporary = path + ".tmp-XXXXXX";
  if (temporary.size() >= sizeof gTemporary) return path + ": the path is too long";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return reason(path, "cannot create the output file");
  TemporaryGuard guard(temporary);
  std::string error;
  if (fchmod(fd, newFileMode()) != 0) error = reason(path, "cannot set the permissions");
  if (close(fd) != 0 && error.empty()) error = reason(path, "cannot write");
  if (error.empty()) error = write(temporary);
  if (error.empty() && std::rename(temporary.c_str(), path.c_str()) != 0) error = reason(path, "cannot rename the output file");
  if (!error.empty()) unlink(temporary.c_str());
  return error;
}

std::string writeFileAtomically(const std::string& path, const std::string& text) {
  return writeFileAtomically(path, [&](const std::string& temporary) {
    const int fd = open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return reason(path, "cannot write");
    std::string error = writeAll(fd, text) ? std::string() : reason(path, "cannot write");
    if (error.empty() && fsync(fd) != 0) error = reason(path, "cannot write");
    if (close(fd) != 0 && error.empty()) error = reason(path, "cannot write");
    return error;
  });
}

}  // namespace korvane
