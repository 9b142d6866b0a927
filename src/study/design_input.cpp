#include "study/design_input.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <utility>
#include <toml++/toml.h>

#include "base/float_text.h"

namespace korvane {

namespace {

std::string place(const std::string& path, const toml::source_region& at) {
  return path + ":" + std::to_string(at.begin.line);
}

// The key that line `line` of `text` defines, read from that line alone; empty when it
// does not read so.
std::string keyOfLine(std::string_view text, std::size_t line) {
  std::size_t start = 0;
  for (std::size_t l = 1; l < line && start != std::string_view::npos; ++l) {
    start = text.find('\n', start);
    if (start != std::string_view::npos) ++start;
  }
  if (start == std::string_view::npos) return {};
  const std::string_view rest = text.substr(start);
  try {
    const toml::table alone = toml::parse(rest.substr(0, rest.find('\n')));
    if (!alone.empty()) return std::string(alone.cbegin()->first.str());
  } catch (const toml::parse_error&) {
  }
  return {};
}

[[noreturn]] void notToml(const std::string& path, std::string_view text, const toml::parse_error& e) {
  const std::string_view description = e.description();
  // The parser's own words for a key given twice quote a quoted key wrongly; the key is
  // named here as the file gives it.
  if (description.find("cannot redefine existing") != std::string_view::npos) {
    const std::string key = keyOfLine(text, e.source().begin.line);
    failAt(place(path, e.source()), "",
         "not a TOML design file: " + (key.empty() ? std::string("a key") : cut(key)) +
             " is given twice; accepted: each NAME once");
  }
  failAt(place(path, e.source()), "",
       "not a TOML design file: " + std::string(description) + "; accepted: NAME = VALUE lines");
}

// What a value of the file that is neither a number nor a text is.
std::string_view valueKind(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::boolean: return "a boolean";
    case toml::node_type::date: return "a date";
    case toml::node_type::time: return "a time";
    case toml::node_type::date_time: return "a date and time";
    case toml::node_type::array: return "an array";
    case toml::node_type::table: return "a table";
    default: return "a TOML value";
  }
}

Assignment assignmentOf(const std::string& where, std::string_view key, const toml::node& node) {
  Assignment a;
  a.where = where;
  a.name = std::string(key);
  if (const auto* s = node.as_string()) {
    a.text = s->get();
  } else if (const auto* i = node.as_integer()) {
    a.number = static_cast<double>(i->get());
    a.isNumber = true;
    a.text = std::to_string(i->get());
  } else if (const auto* f = node.as_floating_point()) {
    a.number = f->get();
    a.isNumber = true;
    a.text = shortestText(f->get());
  } else {
    std::ostringstream written;
    if (node.is_table() || node.is_array()) written << valueKind(node).substr(valueKind(node).find(' ') + 1);
    else node.visit([&](const auto& value) { written << value; });
    a.text = written.str();
    a.kind = std::string(valueKind(node));
  }
  return a;
}

// A design file is flat; the parser recurses once a level, so a file nested without
// bound would overflow the stack. This counts the levels as the parser will see them
// (the dotted parts of a key or a table header, and the arrays and inline tables of a
// value) without parsing, and refuses a file that passes kMaxNesting.
class NestingScan {
 public:
  NestingScan(std::string_view text, const std::string& path) : text_(text), path_(path) {}

  void run() {
    while (at_ < text_.size()) step();
  }

 private:
  enum class Open : std::uint8_t { Array, InlineTable };

  void step() {
    const char ch = text_[at_];
    if (ch == '"' || ch == '\'') return skipString(ch);
    ++at_;
    switch (ch) {
      case '\n':
        ++line_;
        if (open_.empty()) startKey();
        return;
      case '#':
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
        return;
      case '=':
        inKey_ = false;
        return;
      case '.':
        if (inKey_ || inHeader_) deeper(dots_);
        return;
      case ',':
        if (!open_.empty() && open_.back() == Open::InlineTable) startKey();
        return;
      case '[':
        if (inKey_ && open_.empty()) {
          inHeader_ = true;  // a table header: [a.b] or [[a.b]]
          if (at_ < text_.size() && text_[at_] == '[') ++at_;
          deeper(dots_);
        } else {
          push(Open::Array);
        }
        return;
      case '{':
        push(Open::InlineTable);
        startKey();
        return;
      case ']':
      case '}':
        if (inHeader_) {
          inHeader_ = false;
          inKey_ = false;
        } else if (!open_.empty()) {
          open_.pop_back();
          if (!open_.empty() && open_.back() == Open::InlineTable) inKey_ = false;
        }
        return;
      default:
        return;
    }
  }

  void startKey() {
    inKey_ = true;
    dots_ = 0;
  }

  void push(Open what) {
    open_.push_back(what);
    check();
  }

  void deeper(std::size_t& count) {
    ++count;
    check();
  }

  void check() {
    if (open_.size() + dots_ <= kMaxNesting) return;
    // A fault on an earlier line comes first: the lines before this one are shallow
    // enough to parse.
    const std::size_t lineStart = text_.rfind('\n', at_ - 1);
    try {
      (void)toml::parse(text_.substr(0, lineStart == std::string_view::npos ? 0 : lineStart), path_);
    } catch (const toml::parse_error& e) {
      if (e.source().begin.line < line_) notToml(path_, text_, e);
    }
    failAt(path_ + ":" + std::to_string(line_), "",
         "nested more than " + std::to_string(kMaxNesting) + " levels deep; accepted: a flat design file, NAME = VALUE lines");
  }

  // A text, a quoted key or a multi-line text; its lines still count.
  void skipString(char quote) {
    const bool multi = text_.substr(at_, 3) == std::string(3, quote);
    at_ += multi ? 3 : 1;
    while (at_ < text_.size()) {
      const char ch = text_[at_];
      if (ch == '\n') {
        ++line_;
        if (!multi) return;  // an unfinished text: the parser says so
      }
      if (ch == '\\' && quote == '"') {
        at_ += 2;
        continue;
      }
      if (ch == quote && !multi) {
        ++at_;
        return;
      }
      if (ch == quote && text_.substr(at_, 3) == std::string(3, quote)) {
        // One or two quotes more before the closing three belong to the text
        // ("""x"""" is x"), so a run of up to five quotes ends it.
        at_ += std::min<std::size_t>(text_.find_first_not_of(quote, at_) - at_, 5);
        return;
      }
      ++at_;
    }
  }

  std::string_view text_;
  const std::string& path_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
  std::vector<Open> open_;
  bool inKey_ = true;
  bool inHeader_ = false;
  std::size_t dots_ = 0;
};

std::string readAll(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) failAt(path, "", std::string("cannot read the design file: ") + std::strerror(errno));
  std::string text;
  char buffer[65536];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, f.get());
    text.append(buffer, n);
    if (text.size() > kMaxDesignFileBytes)
      failAt(path, "", "the design file is larger than 1 MiB; accepted: a TOML design file");
    if (n < sizeof buffer) break;
  }
  if (std::ferror(f.get())) failAt(path, "", std::string("cannot read the design file: ") + std::strerror(errno));
  return text;
}

}  // namespace

DesignFile parseDesignText(std::string_view text, const std::string& path) {
  DesignFile file;
  file.path = path;
  NestingScan(text, path).run();
  toml::table table;
  try {
    table = toml::parse(text, path);
  } catch (const toml::parse_error& e) {
    notToml(path, text, e);
  }
  // In the order of the file, so that the first fault by line is the one reported.
  std::vector<std::pair<toml::source_position, Assignment>> entries;
  for (auto&& [key, node] : table)
    entries.emplace_back(key.source().begin, assignmentOf(place(path, key.source()), key.str(), node));
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.first.line != b.first.line ? a.first.line < b.first.line : a.first.column < b.first.column;
  });
  for (auto& [at, a] : entries) {
    if (a.name == "units" && !a.isNumber && a.kind.empty()) file.units = parseUnits(a.text);
    file.assignments.push_back(std::move(a));
  }
  return file;
}

void applyDesignFile(DesignDraft& draft, const DesignFile& file, UnitSystem units) {
  for (const Assignment& a : file.assignments) {
    if (a.name != "units") {
      applyAssignment(draft, a, file.units.value_or(units));
    } else if (a.isNumber || !a.kind.empty() || !parseUnits(a.text)) {
      failAt(a.where, a.name, "accepted: \"us\" or \"si\"");
    }
  }
}

DesignFile readDesignFile(const std::string& path) { return parseDesignText(readAll(path), path); }

Assignment parseSetArgument(std::string_view argument) {
  Assignment a;
  a.where = "--set " + cut(argument);
  const std::size_t eq = argument.find('=');
  if (eq == std::string_view::npos) failAt(a.where, "", "accepted: NAME=VALUE, NAME one of " + acceptedInputNames());
  a.name = std::string(argument.substr(0, eq));
  a.text = std::string(argument.substr(eq + 1));
  if (!takesText(a.name)) {
    const std::optional<double> n = parseNumber(a.text);
    a.isNumber = n.has_value();
    if (n) a.number = *n;
  }
  return a;
}

}  // namespace korvane
