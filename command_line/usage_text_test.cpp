/*
 * Tests the usage text: how format_option_row lays out an option's names, hint and description,
 * and what format_usage_text puts first, what it hides and what it ends with. Rows are compared
 * line by line, so a failure shows each line in full.
 */
#include "command_line/usage_text.hpp"

#include <string>
#include <string_view>
#include <suite/suite.hpp>
#include <vector>

namespace usage_text {
using namespace suite;
namespace {

using Lines = std::vector<std::string>;

// The lines of a row, so that expectations show every line in full.
Lines lines_of(std::string_view row) {
  // Splits on '\n' only. A trailing newline leaves a final empty line, so "a\n" gives {"a", ""}. A
  // row with no newline gives one line, which is what the blank-description case expects.
  Lines lines;
  while (true) {
    const std::size_t end = row.find('\n');
    lines.emplace_back(row.substr(0, end));
    if (end == std::string_view::npos) return lines;
    row.remove_prefix(end + 1);
  }
}

OptionSpec spec(char short_name, std::string_view long_name,
                std::string_view hint, OptionKind kind,
                std::string_view description) {
  // Every built row has the id test and is not hidden, so the cases differ only in names, hint,
  // kind and description.
  return {OptionId::test, short_name, long_name, hint, kind, false, description};
}

// A row with a short long name, so that its description starts on the row.
OptionSpec described(std::string_view description) {
  // The names column "        --x" is 11 characters, well under 24, so the first line of the
  // description sits on the row at column 24.
  return spec('\0', "x", "", OptionKind::flag, description);
}

struct RowCase {
  std::string_view what;
  OptionSpec option;
  Lines expected;
};

void expect_rows(const std::vector<RowCase>& cases) {
  for (const RowCase& c : cases) {
    const Lines lines = lines_of(format_option_row(c.option));
    SUITE_CHECK(lines == c.expected, c.what, "\n  got: ", lines, "\n  expected: ", c.expected);
  }
}

// Names start after four spaces, or after eight when there is no short name, and are padded to 24
// columns. Once the names plus a space reach 24 columns, that space stays and the description
// moves to the next line at column 24. A hint ends its line with no trailing space.
SUITE_TEST(row_names_column_and_where_the_description_starts) {
  using enum OptionKind;
  expect_rows({
      {"short and long name", spec('h', "help", "", flag, "Display"),
       {"    -h, --help          Display"}},
      {"a repeatable option shows its hint",
       spec('\0', "skip", "FILTER", repeatable, "Skip"),
       {"        --skip FILTER   Skip"}},
      {"names of 23 characters are padded to 24",
       spec('\0', "include-none", "", flag, "Run"),
       {"        --include-none  Run"}},
      {"a short name with a hint and no long name, 23 characters",
       spec('Z', "", "unstable-options", value, "Enable"),
       {"    -Z unstable-options Enable"}},
      {"a long name reaching 24 characters keeps its space",
       spec('\0', "exclude-tests", "", flag, "Run"),
       {"        --exclude-tests ", "                        Run"}},
      {"a long name beyond 24 characters keeps its space",
       spec('\0', "include-ignored", "", flag, "Run"),
       {"        --include-ignored ", "                        Run"}},
      {"a hint reaching 24 characters ends the line",
       spec('\0', "skip", "n_threads", value, "Skip"),
       {"        --skip n_threads", "                        Skip"}},
      {"a hint beyond 24 characters ends the line",
       spec('\0', "test-threads", "n_threads", value, "Number"),
       {"        --test-threads n_threads", "                        Number"}},
  });
}

// Each description line holds at most 54 characters after the 24-column indent, and words are
// packed greedily. A word longer than that gets a line to itself, unless it is the first word,
// which stays on the row.
SUITE_TEST(row_packs_words_into_lines_of_at_most_54_characters) {
  expect_rows({
      {"54 characters fit",
       described("Threshold values for this option can be configured via"),
       {"        --x             Threshold values for this option can be configured via"}},
      {"55 characters wrap the last word",
       described("Threshold values for this option can be configured via:"),
       {"        --x             Threshold values for this option can be configured",
        "                        via:"}},
      {"packing goes on greedily after a wrap",
       described("Threshold values for this option can be configured via: one two"),
       {"        --x             Threshold values for this option can be configured",
        "                        via: one two"}},
      {"a word longer than 54 characters stands alone",
       described("see https://example.com/a/rather/long/path/to/some/document.html now"),
       {"        --x             see",
        "                        https://example.com/a/rather/long/path/to/some/document.html",
        "                        now"}},
      {"a long first word still starts on the row",
       described("https://example.com/a/rather/long/path/to/some/document.html now"),
       {"        --x             https://example.com/a/rather/long/path/to/some/document.html",
        "                        now"}},
  });
}

// Each source line is packed on its own. Blank or whitespace-only lines are dropped, runs of
// spaces and tabs become one space, and a carriage return before a line break is removed.
SUITE_TEST(row_keeps_source_line_breaks_but_not_blanks) {
  expect_rows({
      {"source lines are never joined", described("one\ntwo"),
       {"        --x             one", "                        two"}},
      {"blank source lines give no line", described("one\n\n   \n\t\ntwo"),
       {"        --x             one", "                        two"}},
      {"runs of blanks close up", described("   a  \t b\t\tc   "),
       {"        --x             a b c"}},
      {"carriage returns before line ends vanish", described("one\r\ntwo\r\n\r\nthree"),
       {"        --x             one", "                        two",
        "                        three"}},
      {"blank lines around the whole description vanish",
       described("\n \r\n  one two  \n\n\t"), {"        --x             one two"}},
      {"a blank description leaves only the names column", described(" \n\t\n"),
       {"        --x             "}},
  });
}

SUITE_TEST(first_line_names_the_program_as_given) {
  // The program name is inserted as given, so an empty name gives "Usage:  [OPTIONS]" with two
  // spaces.
  for (std::string_view program : {"suite", "./suite", "/usr/local/bin/suite", ""}) {
    const std::string expected =
        "Usage: " + std::string(program) + " [OPTIONS] [FILTERS...]\n\nOptions:\n";
    SUITE_CHECK(format_usage_text(program).starts_with(expected), "program \"", program, "\"");
  }
}

SUITE_TEST(hides_nocapture_and_ends_with_the_closing_text) {
  const std::string text = format_usage_text("suite");
  // The shown no-capture row has a hyphen, so a search for "nocapture" cannot match it; any match
  // would have to come from the hidden row.
  SUITE_CHECK_EQ(text.find("nocapture"), std::string::npos);
  SUITE_CHECK_NE(text.find("\n    -Z unstable-options Enable nightly-only flags:\n"),
                 std::string::npos);

  // Two empty lines, no more, between the last row and the closing text.
  const std::string_view block_end =
      "\n                        generator with SEED\n\n\nThe FILTER string ";
  const std::size_t at = text.find(block_end);
  SUITE_ASSERT_NE(at, std::string::npos);
  // The line before the tail must not be empty, so the tail follows the row's first line directly.
  SUITE_CHECK_NE(text[at - 1], '\n');
  // The text ends with a single newline after the last line of the closing text, with no empty
  // line after it.
  SUITE_CHECK(text.ends_with("\n                        these tests.\n"));
}

}  // namespace
}  // namespace usage_text
