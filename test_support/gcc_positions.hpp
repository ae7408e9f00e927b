#pragma once
// For tests: source positions in reports, moved to where GCC places them.
//
// The reports that the tests expect hold GCC's positions: an assertion, a
// check or a case at the name of its macro, suite::fatal at the opening
// parenthesis of its call. Clang places a macro at the closing parenthesis
// of its invocation (on that parenthesis's line) and suite::fatal at its
// first argument. Built with Clang, the tests move each such position of a
// report to GCC's, found in the source file that the position names.

#include <string>
#include <string_view>

namespace suite {

// A line and a column, both from 1.
struct LineAndColumn {
  unsigned line = 0;
  unsigned column = 0;
  bool operator==(const LineAndColumn&) const = default;
};

// Where GCC places what Clang places at `clang` in `source`: the start of
// the name of the SUITE_ macro whose invocation ends at `clang`, or the
// opening parenthesis of the call of fatal whose first argument starts at
// `clang`; `clang` itself otherwise. Comments and string and character
// literals (raw strings aside) are skipped when parentheses are matched.
LineAndColumn gcc_position(std::string_view source, LineAndColumn clang);

// `text` with every position in a file of the source tree moved to GCC's:
// "{file}:{line}:{column}", and the "source_path", "start_line" and
// "start_col" of a JSON listing. Built with GCC, `text` as it is.
std::string with_gcc_positions(std::string text);

}  // namespace suite
