#include "platform/view.h"

#include <algorithm>

namespace korvane {

namespace {

// Code page 437 arrows, towards the hidden part.
constexpr char kUp = 24, kDown = 25, kRight = 26, kLeft = 27;

// Moves the start of a span of `shown` out of `total` only when `at` lies outside it.
int followRows(int top, int at, int shown, int total) {
  if (at < top || at >= top + shown) top = at - shown + 1;
  return std::clamp(top, 1, std::max(1, total - shown + 1));
}

int followColumns(int left, int at, int shown, int total) {
  if (at < left || at >= left + shown) left = at - shown / 2;
  return std::clamp(left, 1, std::max(1, total - shown + 1));
}

// "rows 1-6", "row 30"; the short form "1-6", "30".
std::string range(const char* word, int from, int to, bool brief) {
  std::string text = std::to_string(from);
  if (to > from) text += "-" + std::to_string(to);
  if (brief) return text;
  return std::string(word) + (to > from ? "s " : " ") + text;
}

struct Hidden {
  char arrow;
  const char* word;
  int from, to;
};

std::string hiddenList(const View& v, int screenRows, bool brief) {
  const Hidden parts[] = {
      {kUp, "row", 1, v.top - 1},
      {kDown, "row", v.top + v.rows, screenRows},
      {kLeft, "column", 1, v.left - 1},
      {kRight, "column", v.left + v.columns, kColumns},
  };
  std::string text;
  for (const Hidden& p : parts) {
    if (p.to < p.from) continue;
    if (!text.empty()) text += brief ? " " : ", ";
    text += p.arrow;
    if (!brief) text += ' ';
    text += range(p.word, p.from, p.to, brief);
  }
  return text;
}

// Breaks `text` into lines of at most `width` characters at blanks (a word longer than
// a line is cut).
std::vector<std::string> wrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  const auto limit = static_cast<std::size_t>(std::max(1, width));
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    while (word.size() > limit) {
      if (!line.empty()) lines.push_back(line);
      line.clear();
      lines.push_back(word.substr(0, limit));
      word.erase(0, limit);
    }
    if (!line.empty() && line.size() + 1 + word.size() > limit) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string sizeText(int columns, int rows) { return std::to_string(columns) + "x" + std::to_string(rows); }

}  // namespace

Fit terminalFit(int terminalRows, int terminalColumns, int screenRows) {
  if (terminalRows >= screenRows && terminalColumns >= kColumns) return Fit::Whole;
  if (terminalRows < kViewMinRows || terminalColumns < kViewMinColumns) return Fit::TooSmall;
  return Fit::View;
}

View followCursor(const View& previous, const Screen& s, int terminalRows, int terminalColumns, bool withMark) {
  View v;
  v.marked = withMark && (terminalRows < s.rows || terminalColumns < kColumns);
  v.rows = std::max(1, std::min(s.rows, terminalRows - (v.marked ? 1 : 0)));
  v.columns = std::max(1, std::min(kColumns, terminalColumns));
  // While a wrap waits the cursor stands on column 80, as the entry cursor does.
  const int row = std::clamp(s.rowInView > 0 ? s.rowInView : s.cursorRow, 1, s.rows);
  const int col = wrapIsWaiting(s) ? kColumns : std::max(1, s.cursorCol);
  v.top = followRows(previous.top, row, v.rows, s.rows);
  v.left = followColumns(previous.left, col, v.columns, kColumns);
  return v;
}

std::string viewMark(const View& v, int screenRows, int width) {
  const std::string whole = sizeText(kColumns, screenRows);
  const std::string forms[] = {
      " " + hiddenList(v, screenRows, false) + " hidden: make the window " + whole + " to see the whole screen",
      " " + hiddenList(v, screenRows, false) + " hidden: enlarge to " + whole,
      " " + hiddenList(v, screenRows, true) + " hidden: enlarge to " + whole,
  };
  const auto limit = static_cast<std::size_t>(std::max(0, width));
  for (const std::string& form : forms)
    if (form.size() <= limit) return form;
  return forms[std::size(forms) - 1].substr(0, limit);
}

std::vector<std::string> smallTerminalNotice(int screenRows, int columns, int rows) {
  const std::string least = sizeText(kViewMinColumns, kViewMinRows), now = sizeText(columns, rows);
  const std::string forms[] = {
      "Korvane needs a terminal of at least " + least + " (" + sizeText(kColumns, screenRows) +
          " shows the whole screen); this one is " + now + ". Enlarge it to go on: keys wait until then.",
      "Enlarge the terminal to at least " + least + " to go on (now " + now + ").",
      "Enlarge to " + least,
      least,
  };
  for (const std::string& form : forms) {
    std::vector<std::string> lines = wrapWords(form, columns);
    if (static_cast<int>(lines.size()) <= rows) return lines;
  }
  std::vector<std::string> lines = wrapWords(forms[std::size(forms) - 1], columns);
  lines.resize(static_cast<std::size_t>(std::max(0, rows)));
  return lines;
}

}  // namespace korvane
