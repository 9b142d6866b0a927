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

void VirtualTerminal::feed(std::string_view bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }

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
