#include "platform/transcript.h"

#include <algorithm>

#include "platform/cp437.h"

namespace korvane {

void recordDepartingRows(Screen& s, int count) {
  if (!s.keepDepartedRows) return;
  for (int row = 1; row <= count; ++row) {
    ScreenRow r;
    std::copy_n(&cellAt(s, row, 1), kColumns, r.begin());
    s.departedRows.push_back(r);
  }
}

int lastWrittenRow(const Screen& s) {
  int last = 0;
  for (int row = 1; row <= s.rows; ++row)
    for (int col = 1; col <= kColumns; ++col)
      if (cellAt(s, row, col).ch != ' ' && cellAt(s, row, col).ch != 0) last = row;
  return last;
}

void appendTranscriptLine(const Cell* cells, int count, std::string& out, Charset charset) {
  int end = count;
  while (end > 0 && cp437IsBlank(cells[end - 1].ch)) --end;
  for (int i = 0; i < end; ++i) out += cp437Encoded(cells[i].ch, charset);
  out += '\n';
}

void takeDepartedRows(Screen& s, std::string& out, Charset charset) {
  for (const ScreenRow& row : s.departedRows) appendTranscriptLine(row.data(), kColumns, out, charset);
  s.departedRows.clear();
}

void appendScreenRows(const Screen& s, std::string& out, Charset charset) {
  int last = 0;
  for (int row = 1; row <= s.rows; ++row)
    for (int col = 1; col <= kColumns; ++col)
      if (!cp437IsBlank(cellAt(s, row, col).ch)) last = row;
  for (int row = 1; row <= last; ++row) appendTranscriptLine(&cellAt(s, row, 1), kColumns, out, charset);
}

}  // namespace korvane
