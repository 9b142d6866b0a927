// study: a command's output as it is produced: kept as text in process, or written to
// a descriptor (standard output) or the file of --out in pieces as it grows, so that a
// study of any size holds only the rows not yet written. Calls: writeAll, writeOutFile.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "study/out_file.h"

namespace korvane {

struct OutputStream {
  std::string* text = nullptr;  // in process: the output is appended here
  int fd = -1;                  // otherwise written here,
  OutFile* file = nullptr;      // or to this open --out file
  std::string pending;          // what is not written yet
  int error = 0;                // errno of the write that failed; nothing is written after it
  std::string failure;          // and the --out file's reason for it
};

// What is held back before a write: a few pages.
constexpr std::size_t kOutputPieceBytes = 64 * 1024;

// Adds `piece` to the output; writes what is held once it reaches a piece's size.
// False once a write has failed.
bool put(OutputStream& out, std::string_view piece);

// Writes what is held. False once a write has failed.
bool flush(OutputStream& out);

}  // namespace korvane
