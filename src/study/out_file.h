// study: writing the output to a file whole or not at all (a descriptor is written in
// full by base's writeAll).
//
// The output goes to a temporary file beside the target, which is renamed over the
// target only once it is complete; an error, or a signal that ends the program
// meanwhile, removes the temporary file. Calls: POSIX files and signals.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace korvane {

// Writes `text` to `path`. Returns an empty text, or a one-line reason.
std::string writeFileAtomically(const std::string& path, const std::string& text);

// Calls `write` with the path of a temporary file beside `path` (created empty), for a
// writer that opens files by name; renames it to `path` when `write` returns an empty
// text. Returns an empty text, or a one-line reason.
std::string writeFileAtomically(const std::string& path,
                                const std::function<std::string(const std::string& temporary)>& write);

}  // namespace korvane
