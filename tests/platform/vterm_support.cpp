#include "vterm_support.h"

#include <algorithm>

#include "platform/cp437.h"

namespace korvane::test {

namespace {

VirtualTerminal& self(void* user) { return *static_cast<VirtualTerminal*>(user); }

int onPushLine(int, const VTermScreenCell*, void* user) {
  ++self(user).linesToScrollback;
  return 1;
}

int onBell(void* user) {
  ++self(user).bells;
  return 1;
}

int onTermProp(VTermProp prop, VTermValue* value, void* user) {
  VirtualTerminal& t = self(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) t.cursorVisible = value->boolean != 0;
  if (prop == VTERM_PROP_CURSORSHAPE) t.cursorShape = value->number;
  if (prop == VTERM_PROP_ALTSCREEN) t.altScreen = value->boolean != 0;
  return 1;
}

const VTermScreenCallbacks kCallbacks = {
    nullptr, nullptr, nullptr, onTermProp, onBell, nullptr, onPushLine, nullptr,
};

}  // namespace

VirtualTerminal::VirtualTerminal(int r, int c) : rows(r), columns(c) {
  vt = vterm_new(rows, columns);
  vterm_set_utf8(vt, 1);
  screen = vterm_obtain_screen(vt);
  vterm_screen_set_callbacks(screen, &kCallbacks, this);
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_reset(screen, 1);
}

VirtualTerminal::~VirtualTerminal() { vterm_free(vt); }

namespace {

bool isEraseFinal(char c) { return c == 'K' || c == 'X' || c == 'J'; }

// The end of the CSI sequence that starts at `at` (one past its final byte), or npos
// when the bytes end first.
std::size_t csiEnd(std::string_view bytes, std::size_t at) {
  for (std::size_t i = at + 2; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x20 || c > 0x3f) return i + 1;
  }
  return std::string_view::npos;
}

}  // namespace

void VirtualTerminal::feed(std::string_view bytes) {
  unfinished.append(bytes);
  const std::string_view all = unfinished;
  // Each erase runs with the pen that the terminal kind erases with, between a save and
  // a restore of the cursor and pen (DECSC, DECRC); erases leave the cursor where it is.
  const char* erasePen = backgroundColourErase ? "\x1b[22;24;25;27m" : "\x1b[m";
  std::string out;
  std::size_t i = 0;
  while (i < all.size()) {
    if (all[i] != '\x1b') {
      out += all[i++];
      continue;
    }
    if (i + 1 == all.size()) break;
    if (all[i + 1] != '[') {
      out += all.substr(i, 2);
      i += 2;
      continue;
    }
    const std::size_t end = csiEnd(all, i);
    if (end == std::string_view::npos) break;
    const std::string_view sequence = all.substr(i, end - i);
    if (isEraseFinal(sequence.back()))
      out.append("\x1b" "7").append(erasePen).append(sequence).append("\x1b" "8");
    else
      out += sequence;
    i = end;
  }
  unfinished.erase(0, i);
  vterm_input_write(vt, out.data(), out.size());
}

void VirtualTerminal::resize(int newRows, int newColumns) {
  rows = newRows;
  columns = newColumns;
  vterm_set_size(vt, rows, columns);
}

VTermScreenCell VirtualTerminal::cell(int row, int col) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(screen, VTermPos{row - 1, col - 1}, &c);
  return c;
}

char32_t VirtualTerminal::glyph(int row, int col) const {
  const char32_t c = cell(row, col).chars[0];
  return c == 0 ? U' ' : c;
}

std::string VirtualTerminal::rowText(int row) const {
  std::string text;
  int end = columns;
  while (end > 0 && glyph(row, end) == U' ') --end;
  for (int col = 1; col <= end; ++col) appendUtf8(text, glyph(row, col));
  return text;
}

int VirtualTerminal::cursorRow() const {
  VTermPos p;
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &p);
  return p.row + 1;
}

int VirtualTerminal::cursorCol() const {
  VTermPos p;
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &p);
  return p.col + 1;
}

bool VirtualTerminal::penIsDefault() const {
  const VTermState* state = vterm_obtain_state(vt);
  VTermValue fg{}, bg{}, bold{}, reverse{}, blink{};
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &fg);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &bg);
  vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &bold);
  vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &reverse);
  vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &blink);
  return VTERM_COLOR_IS_DEFAULT_FG(&fg.color) && VTERM_COLOR_IS_DEFAULT_BG(&bg.color) && !bold.boolean &&
         !reverse.boolean && !blink.boolean;
}

std::vector<int> sgrParameters(std::string_view bytes) {
  std::vector<int> params;
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos; at = bytes.find("\x1b[", at + 2)) {
    const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end == std::string_view::npos || bytes[end] != 'm') continue;
    const std::string_view body = bytes.substr(at + 2, end - at - 2);
    if (body.empty()) params.push_back(0);
    for (std::size_t p = 0; p < body.size();) {
      const std::size_t semi = std::min(body.find(';', p), body.size());
      params.push_back(semi == p ? 0 : std::stoi(std::string(body.substr(p, semi - p))));
      p = semi + 1;
    }
  }
  return params;
}

}  // namespace korvane::test
