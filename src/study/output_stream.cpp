#include "study/output_stream.h"

#include <cerrno>

#include "base/write_all.h"

namespace korvane {

bool flush(OutputStream& out) {
  if (out.error != 0) return false;
  if (out.text != nullptr) {
    *out.text += out.pending;
  } else if (out.file != nullptr) {
    out.failure = writeOutFile(*out.file, out.pending);
    if (!out.failure.empty()) out.error = out.file->error != 0 ? out.file->error : EIO;
  } else if (!writeAll(out.fd, out.pending)) {
    out.error = errno != 0 ? errno : EIO;
  }
  out.pending.clear();
  return out.error == 0;
}

bool put(OutputStream& out, std::string_view piece) {
  if (out.error != 0) return false;
  out.pending += piece;
  return out.pending.size() < kOutputPieceBytes || flush(out);
}

}  // namespace korvane
