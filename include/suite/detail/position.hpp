#pragma once
// Source positions, as failures report them: the caller's.

#if !__has_builtin(__builtin_COLUMN)
#include <source_location>
#endif

namespace suite::detail {

// A position in the source, as the framework's functions take it.
struct Position {
  const char* file;
  unsigned int line;
  unsigned int column;
};

#if __has_builtin(__builtin_COLUMN)
// The position of the expression that calls current(), as a default
// argument takes it.
struct CallerPosition {
  Position position;
  static constexpr CallerPosition current(const char* file = __builtin_FILE(),
                                          unsigned int line = __builtin_LINE(),
                                          unsigned int column = __builtin_COLUMN()) noexcept {
    return {{file, line, column}};
  }
};
constexpr Position position_of(const CallerPosition& where) noexcept { return where.position; }
#else
using CallerPosition = std::source_location;
constexpr Position position_of(const std::source_location& where) noexcept {
  return {where.file_name(), where.line(), where.column()};
}
#endif

}  // namespace suite::detail

// The position where the macro that expands to it is used.
#define SUITE_DETAIL_HERE ::suite::detail::position_of(::suite::detail::CallerPosition::current())
