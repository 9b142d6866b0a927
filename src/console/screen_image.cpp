// Loading screen-image files: finding and opening the file, telling the reasons it
// cannot be read apart, and copying its bytes into the text screen model.
#include "console/screen_image.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/failure_sites.h"

namespace korvane {

namespace {

// The most a load can use: the header and 65535 data bytes. Bytes after the data are
// never read.
constexpr std::size_t kMaxImageBytes = kScreenImageHeaderBytes + 0xFFFF;

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

bool isPlainName(std::string_view name) { return name.find('/') == std::string_view::npos; }

// True when the directory part of `path` does not exist (or is not a directory).
bool directoryMissing(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st{};
  return ::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

FailureCode codeForError(int error, const std::string& path) {
  switch (error) {
    case ENOENT: return directoryMissing(path) ? FailureCode::PathNotFound : FailureCode::FileNotFound;
    case ENOTDIR: return FailureCode::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return FailureCode::PathFileAccessError;
    case EWOULDBLOCK:  // a lock that the system enforces
    case ETXTBSY: return FailureCode::PermissionDenied;
    default: return FailureCode::FileNotFound;
  }
}

// Another process holds a lock that keeps readers out: an fcntl write lock (record or
// open-file-description lock) on any part of the file, or an exclusive flock.
bool lockedByAnother(int fd) {
  struct flock probe{};
  probe.l_type = F_RDLCK;
  probe.l_whence = SEEK_SET;
  if (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) return true;
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0) return errno == EWOULDBLOCK;
  ::flock(fd, LOCK_UN);
  return false;
}

std::string executableDirectory() {
  std::array<char, 4096> buffer{};
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  std::string path(buffer.data(), static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/'));
}

// The installed data folder, as the build names it: absolute, or relative to the folder
// the executable is installed in.
std::string installedDataDirectory(const std::string& exeDir) {
  const std::string data = KORVANE_INSTALLED_DATA_DIR;
  return data.starts_with('/') ? data : exeDir + "/" + data;
}

// The places a file is looked for, in order.
std::vector<std::string> candidatePaths(std::string_view name) {
  std::vector<std::string> paths{std::string(name)};
  if (!isPlainName(name)) return paths;
  const std::string exeDir = executableDirectory();
  if (exeDir.empty()) return paths;
  paths.push_back(installedDataDirectory(exeDir) + "/" + std::string(name));
  paths.push_back(exeDir + "/" + std::string(name));
  return paths;
}

// A path as the user would look for it: a relative one with the current directory.
std::string shownPath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::array<char, 4096> cwd{};
  if (::getcwd(cwd.data(), cwd.size()) == nullptr) return path;
  return std::string(cwd.data()) + "/" + path;
}

// The failure, with what was being done for the line after the end of the run.
[[noreturn]] void failLoading(FailureCode code, FailureSite at, const std::string& path,
                              const std::string& why) {
  raiseFailure(code, at, ", loading the picture " + shownPath(path) + why);
}

// Opens the first candidate that exists; one that exists but cannot be opened ends the
// search with its failure. A plain name found nowhere is "File not found". The open
// never waits (a FIFO with no writer would block it for ever); the file is then read
// with waiting reads again.
int openImage(std::string_view name, std::string& opened) {
  if (name.empty()) failLoading(FailureCode::FileNotFound, site::imageOpen, "", ": the name is empty");
  const std::vector<std::string> paths = candidatePaths(name);
  for (const std::string& path : paths) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      opened = path;
      return fd;
    }
    const int error = errno;
    const bool searching = paths.size() > 1;
    if (searching && (error == ENOENT || error == ENOTDIR)) continue;
    failLoading(codeForError(error, path), site::imageOpen, path, std::string(": ") + std::strerror(error));
  }
  std::string places;
  for (std::size_t i = 0; i < paths.size(); ++i)
    places += (i == 0 ? "" : i + 1 == paths.size() ? " and " : ", ") + shownPath(paths[i]);
  raiseFailure(FailureCode::FileNotFound, site::imageOpen,
               ", loading the picture " + std::string(name) + ": not in " + places);
}

std::string_view kindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Only a regular file is a picture: a directory, a FIFO, a device or a socket exists
// but may not be read as one ("Path/File access error").
void checkReadable(int fd, const std::string& path) {
  struct stat st{};
  if (::fstat(fd, &st) != 0)
    failLoading(FailureCode::FileNotFound, site::imageOpen, path, std::string(": ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode))
    failLoading(FailureCode::PathFileAccessError, site::imageOpen, path,
                ", which is " + std::string(kindOfFile(st.st_mode)) + ", not a regular file");
  if (lockedByAnother(fd))
    failLoading(FailureCode::PermissionDenied, site::imageOpen, path, ", which another program holds locked");
}

// Reads up to kMaxImageBytes, or to the end of the file.
std::vector<std::uint8_t> readImage(int fd, const std::string& path) {
  std::vector<std::uint8_t> bytes(kMaxImageBytes);
  std::size_t have = 0;
  while (have < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      failLoading(codeForError(error, path), site::imageData, path, std::string(": ") + std::strerror(error));
    }
    have += static_cast<std::size_t>(n);
  }
  bytes.resize(have);
  return bytes;
}

ScreenImageHeader parseHeader(std::span<const std::uint8_t> b) {
  auto word = [&](int at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); };
  return ScreenImageHeader{b[0], word(1), word(3), word(5)};
}

// Writes the bytes that land in the visible text screen memory; the rest are dropped.
void placeBytes(Screen& screen, std::uint32_t address, std::span<const std::uint8_t> data) {
  if (screen.mode != 0) return;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const std::uint32_t at = address + static_cast<std::uint32_t>(i);
    if (at < kTextMemoryAddress || at >= kTextMemoryAddress + kTextMemoryBytes) continue;
    const std::uint32_t byte = at - kTextMemoryAddress;
    Cell& cell = screen.cells[byte / 2];
    (byte % 2 == 0 ? cell.ch : cell.attr) = data[i];
  }
}

}  // namespace

void loadScreenImage(Console& console, std::string_view fileName) {
  std::vector<std::uint8_t> bytes;
  std::string path;
  {
    const FdCloser file{openImage(fileName, path)};
    checkReadable(file.fd, path);
    bytes = readImage(file.fd, path);
  }  // closed here, before the bytes are placed (a failure in the block closes it too)
  if (bytes.size() < kScreenImageHeaderBytes)
    failLoading(FailureCode::BadFileMode, site::imageHeader, path,
                ", which ends after " + std::to_string(bytes.size()) + " bytes, inside its 7-byte header");
  const ScreenImageHeader header = parseHeader(bytes);
  const std::span<const std::uint8_t> data =
      std::span<const std::uint8_t>(bytes).subspan(kScreenImageHeaderBytes);
  const std::size_t present = std::min<std::size_t>(data.size(), header.length);
  placeBytes(console.screen, std::uint32_t{header.segment} * 16 + header.offset, data.first(present));
  if (present < header.length)
    failLoading(FailureCode::BadFileMode, site::imageData, path,
                ", which holds " + std::to_string(present) + " of the " + std::to_string(header.length) +
                    " data bytes its header announces");
}

}  // namespace korvane
