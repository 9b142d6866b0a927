// study: writing the output to the file --out names (a descriptor is written in full by
// base's writeAll).
//
// --out writes to what its path names. A path that exists and is not a regular file (a
// FIFO, a character device, a socket) is opened and written in place. Otherwise the
// output goes to a temporary file beside the file written (for a symbolic link, the
// file it points to, so the link stays; a loop of links is refused), which is renamed
// over it only once complete, with the permission bits, owner and group of the file it
// replaces (set-user-ID and set-group-ID only where the owner and group could be kept);
// an error, or a signal that ends the program meanwhile, removes the temporary file: the
// signals are taken only when the process is the command-line program's
// (`takeSignals`), never where Korvane is a library of another program, whose handlers
// stay as they are. The shell's > rules decide what may be written: a file that cannot
// be opened for writing is refused, and a file with other hard links, in a folder where
// no file can be made, or in a sticky folder that keeps it from being replaced, is
// written in place once its output is complete in a temporary file of no name. While an
// output file is open with the signals taken, SIGPIPE and SIGXFSZ are write errors, not
// ends. Calls: POSIX files, sockets and signals.
#pragma once

#include <string>
#include <string_view>

namespace korvane {


// An output file being written; one at a time in a process.
struct OutFile {
  std::string path;       // as given (cut to a readable length), for the messages
  std::string target;     // the file written: the path, or the file its links lead to
  std::string temporary;  // beside the target; empty when the target is written in place
  int fd = -1;            // where the output is written
  int inPlace = -1;       // a file written in place: the target, which the output is copied into
  int error = 0;          // the errno of the failure, when there was one

  OutFile() = default;
  ~OutFile();  // discards what was not committed
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;
};

// Opens `path` for writing; with `takeSignals` every signal that ends the process
// removes the temporary file until the file is committed or discarded. Returns an
// empty text, or the reason ("PATH: why").
std::string openOutFile(const std::string& path, OutFile& file, bool takeSignals = false);
// Writes `text` to the open file. Returns an empty text, or the reason.
std::string writeOutFile(OutFile& file, std::string_view text);
// Completes the file: the temporary file flushed to disk and renamed over the target,
// or the file written in place closed. Returns an empty text, or the reason (and then
// the temporary file is gone).
std::string commitOutFile(OutFile& file);
// Abandons the file: closed, and its temporary file removed.
void discardOutFile(OutFile& file);

// Whether the two paths name the same regular file (device and inode).
bool sameRegularFile(const std::string& a, const std::string& b);

}  // namespace korvane
