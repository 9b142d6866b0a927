// study: writing the output: to a descriptor in full, or to a file whole or not at all.
//
// The output goes to a temporary file beside the target, which is renamed over the
// target only once it is complete; an error, or a signal that ends the program
// meanwhile, removes the temporary file. Calls: POSIX files and signals.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace korvane {

// Writes all of `text` to `fd`, going on after interruptions and partial writes.
// Returns false, with errno set, when a write fails.
bool writeFully(int fd, std::string_view text);

// Writes `text` to `path`. Returns an empty text, or a one-line reason.
std::string writeFileAtomically(const std::string& path, const std::string& text);

// Calls `write` with a descriptor open for writing the file (a temporary file beside
// `path`), for output written as it is produced; the file is complete, and renamed to
// `path`, when `write` returns an empty text. Returns an empty text, or a one-line
// reason (`write`'s own, or the file's).
std::string writeFileStreamed(const std::string& path, const std::function<std::string(int fd)>& write);

// Calls `write` with the path of a temporary file beside `path` (created empty), for a
// writer that opens files by name; renames it to `path` when `write` returns an empty
// text. Returns an empty text, or a one-line reason.
std::string writeFileAtomically(const std::string& path,
                                const std::function<std::string(const std::string& temporary)>& write);

}  // namespace korvane
