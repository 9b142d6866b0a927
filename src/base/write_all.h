// base: the one write loop: a descriptor written in full, as the dialogue's terminal
// and transcript and the study commands' output and files are. Calls POSIX write and poll.
#pragma once

#include <string_view>

namespace korvane {

// Writes all of `bytes` to `fd`, going on after interruptions and partial writes (and
// waiting for a non-blocking descriptor to take more). Returns false, with errno set,
// when a write fails.
bool writeAll(int fd, std::string_view bytes);

}  // namespace korvane
