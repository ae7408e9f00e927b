#include "test_support/gcc_positions.hpp"

#include <algorithm>
#include <cctype>
#include <regex>
#include <vector>

#include "test_support/test_files.hpp"

namespace suite {
namespace {

#if defined(__clang__)
constexpr bool kBuiltWithClang = true;
#else
constexpr bool kBuiltWithClang = false;
#endif

constexpr std::size_t npos = std::string_view::npos;

// The offset of `position` in `source`, or npos when it lies outside.
std::size_t offset_of(std::string_view source, LineAndColumn position) {
  std::size_t line_start = 0;
  for (unsigned line = 1; line < position.line; ++line) {
    line_start = source.find('\n', line_start);
    if (line_start == npos) return npos;
    ++line_start;
  }
  const std::size_t offset = line_start + position.column - 1;
  return position.column > 0 && offset < source.size() ? offset : npos;
}

LineAndColumn position_of(std::string_view source, std::size_t offset) {
  const std::string_view before = source.substr(0, offset);
  const std::size_t line_start = before.rfind('\n') + 1;  // 0 on the first line
  return {static_cast<unsigned>(std::ranges::count(before, '\n') + 1),
          static_cast<unsigned>(offset - line_start + 1)};
}

// The offset just past the comment or literal that starts at `at`, or `at`
// when none does. A quote after a letter or digit separates digits.
std::size_t past_comment_or_literal(std::string_view source, std::size_t at) {
  const std::string_view rest = source.substr(at);
  if (rest.starts_with("//")) return std::min(source.find('\n', at), source.size());
  if (rest.starts_with("/*")) return std::min(source.find("*/", at + 2), source.size() - 2) + 2;
  const char quote = source[at];
  const bool after_word = at > 0 && std::isalnum(static_cast<unsigned char>(source[at - 1]));
  if (quote != '"' && (quote != '\'' || after_word)) return at;
  for (std::size_t i = at + 1; i < source.size(); ++i) {
    if (source[i] == '\\') {
      ++i;
    } else if (source[i] == quote) {
      return i + 1;
    }
  }
  return source.size();
}

// The offset of the parenthesis that the one at `close` closes, or npos.
std::size_t opening_parenthesis(std::string_view source, std::size_t close) {
  std::vector<std::size_t> open;
  std::size_t at = 0;
  while (at < close) {
    const std::size_t past = past_comment_or_literal(source, at);
    if (past != at) {
      at = past;
      continue;
    }
    if (source[at] == '(') open.push_back(at);
    if (source[at] == ')' && !open.empty()) open.pop_back();
    ++at;
  }
  return at == close && source[close] == ')' && !open.empty() ? open.back() : npos;
}

// The name that ends before `at`, spaces between them aside, and its offset.
std::pair<std::string_view, std::size_t> name_before(std::string_view source, std::size_t at) {
  std::size_t end = at;
  while (end > 0 && std::isspace(static_cast<unsigned char>(source[end - 1]))) --end;
  std::size_t start = end;
  while (start > 0 && (std::isalnum(static_cast<unsigned char>(source[start - 1])) ||
                       source[start - 1] == '_'))
    --start;
  return {source.substr(start, end - start), start};
}

// The offset of the parenthesis before `at`, spaces between them aside, or
// npos.
std::size_t parenthesis_before(std::string_view source, std::size_t at) {
  std::size_t before = at;
  while (before > 0 && std::isspace(static_cast<unsigned char>(source[before - 1]))) --before;
  return before > 0 && source[before - 1] == '(' ? before - 1 : npos;
}

// Replaces each match of `pattern` in `text` with what `rewrite` makes of it.
template <typename Rewrite>
std::string rewritten(const std::string& text, const std::regex& pattern, Rewrite rewrite) {
  std::string out;
  std::size_t copied = 0;
  for (auto match = std::sregex_iterator(text.begin(), text.end(), pattern);
       match != std::sregex_iterator(); ++match) {
    out.append(text, copied, static_cast<std::size_t>(match->position()) - copied);
    out += rewrite(*match);
    copied = static_cast<std::size_t>(match->position() + match->length());
  }
  out.append(text, copied);
  return out;
}

// GCC's position of what Clang places at `line` and `column` of `file`, a
// path in the source tree.
LineAndColumn gcc_position_in(const std::string& file, const std::string& line,
                               const std::string& column) {
  const LineAndColumn clang{static_cast<unsigned>(std::stoul(line)),
                             static_cast<unsigned>(std::stoul(column))};
  return gcc_position(read_file(SUITE_SOURCE_DIR "/" + file), clang);
}

}  // namespace

LineAndColumn gcc_position(std::string_view source, LineAndColumn clang) {
  const std::size_t at = offset_of(source, clang);
  if (at == npos) return clang;
  if (const std::size_t open = opening_parenthesis(source, at); open != npos) {
    const auto [name, start] = name_before(source, open);
    if (name.starts_with("SUITE_")) return position_of(source, start);
  }
  if (const std::size_t open = parenthesis_before(source, at); open != npos) {
    if (name_before(source, open).first == "fatal") return position_of(source, open);
  }
  return clang;
}

std::string with_gcc_positions(std::string text) {
  if (!kBuiltWithClang) return text;
  static const std::regex position(R"(([\w./-]+\.[ch]pp):([0-9]+):([0-9]+))");
  static const std::regex listed(
      R"-("source_path": "([^"]+)", "start_line": ([0-9]+), "start_col": ([0-9]+))-");
  text = rewritten(text, position, [](const std::smatch& match) {
    const LineAndColumn gcc = gcc_position_in(match[1], match[2], match[3]);
    return match[1].str() + ':' + std::to_string(gcc.line) + ':' + std::to_string(gcc.column);
  });
  return rewritten(text, listed, [](const std::smatch& match) {
    const LineAndColumn gcc = gcc_position_in(match[1], match[2], match[3]);
    return "\"source_path\": \"" + match[1].str() + "\", \"start_line\": " +
           std::to_string(gcc.line) + ", \"start_col\": " + std::to_string(gcc.column);
  });
}

}  // namespace suite
