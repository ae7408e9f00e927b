/*
 * Tests ColorTerminal on descriptions built in memory by terminal_with and on compiled files under
 * TERMINAL_TESTDATA. Each sequence test appends to a string that already holds text, so it also
 * checks that the earlier text is kept. kSetaf prints its first parameter in angle brackets, so an
 * expected sequence shows which colour number was passed.
 */
#include "terminal/color_terminal.hpp"

#include <functional>
#include <string>
#include <suite/suite.hpp>

#include "platform/utf8.hpp"
#include "terminal/terminfo_reader.hpp"
#include "test_support/standard_output_capture.hpp"

namespace color_terminal {
using namespace suite;
namespace {

// A setaf that shows the colour it was given.
constexpr std::string_view kSetaf = "<%p1%d>";

// Leaves "colors" out of the description when `colors` is empty.
ColorTerminal terminal_with(std::optional<std::uint32_t> colors,
                            std::vector<NamedString> strings) {
  std::vector<NamedNumber> numbers;
  if (colors) numbers.push_back({"colors", *colors});
  return ColorTerminal(describe_terminal("test", numbers, strings));
}

// `text` in double quotes, its control characters escaped.
std::string quoted(std::string_view text) {
  std::string out;
  append_quoted(out, text);
  return out;
}

SUITE_TEST(counts_colours_only_with_both_colour_sequences) {
  struct Case {
    std::optional<std::uint32_t> colors;
    std::vector<NamedString> strings;
    std::uint32_t expected;
  };
  // A count as large as 0x1000000 passes through unchanged; lacking either colour string or the
  // number gives 0.
  const Case cases[] = {
      {8, {{"setaf", kSetaf}, {"setab", "x"}}, 8},
      {0x1000000, {{"setaf", kSetaf}, {"setab", "x"}}, 0x1000000},
      {8, {{"setaf", kSetaf}}, 0},
      {8, {{"setab", "x"}}, 0},
      {std::nullopt, {{"setaf", kSetaf}, {"setab", "x"}}, 0},
  };
  for (const Case& c : cases) {
    const std::uint32_t count = terminal_with(c.colors, c.strings).color_count();
    SUITE_CHECK(count == c.expected, "colors ", c.colors, " with ", c.strings.size(),
                " strings gave ", count, ", expected ", c.expected);
  }
}

SUITE_TEST(selects_the_foreground_colour_it_has_or_its_base_colour) {
  struct Case {
    std::uint32_t colors;
    std::uint32_t colour;
    std::string_view sequence;  // empty: the terminal has no such colour
  };
  // Traced: {8, 10} drops to 2, while {8, 16} is beyond the bright range and gives nothing. {1, 9}
  // drops to 1, which is still not below 1, so it gives nothing. 0x80000000 is below a count of
  // 0xFFFFFFFF and is cast to int32_t, so %d prints -2147483648.
  const Case cases[] = {
      {8, 2, "<2>"},    {8, 7, "<7>"},     {8, 8, "<0>"},    {8, 10, "<2>"},
      {8, 15, "<7>"},   {8, 16, ""},       {16, 10, "<10>"}, {16, 15, "<15>"},
      {256, 200, "<200>"}, {0, 2, ""},     {0, 10, ""},      {2, 9, "<1>"},  {1, 9, ""},
      // Colours that the count allows are passed as 32-bit numbers.
      {0xFFFFFFFF, 0x80000000, "<-2147483648>"},
  };
  for (const Case& c : cases) {
    ColorTerminal terminal = terminal_with(c.colors, {{"setaf", kSetaf}, {"setab", "x"}});
    std::string out = "text before";
    SUITE_ASSERT(terminal.append_foreground_sequence(out, c.colour));
    const std::string expected = "text before" + std::string(c.sequence);
    SUITE_CHECK(out == expected, "colour ", c.colour, " of ", c.colors, " colours gave ",
                quoted(out), ", expected ", quoted(expected));
  }
}

SUITE_TEST(resets_with_the_first_of_sgr0_sgr_and_op) {
  struct Case {
    std::vector<NamedString> strings;
    std::string_view sequence;  // empty: the description has no reset
  };
  // sgr is expanded with no parameters, so %p1 and %p9 both push 0 and "sgr%p1%d%p9%d" gives
  // "sgr00".
  const Case cases[] = {
      {{{"op", "op"}, {"sgr", "sgr"}, {"sgr0", "sgr0"}}, "sgr0"},
      {{{"op", "op"}, {"sgr", "sgr%p1%d%p9%d"}}, "sgr00"},
      {{{"op", "op"}}, "op"},
      {{{"setaf", kSetaf}}, ""},
      // A reset needs no colours; its delay request goes out as it is.
      {{{"sgr0", "\x1b[m$<2>"}}, "\x1b[m$<2>"},
  };
  for (const Case& c : cases) {
    ColorTerminal terminal = terminal_with(std::nullopt, c.strings);
    std::string out = "text before";
    SUITE_ASSERT(terminal.append_reset_sequence(out));
    const std::string expected = "text before" + std::string(c.sequence);
    SUITE_CHECK(out == expected, "gave ", quoted(out), ", expected ", quoted(expected));
  }
}

SUITE_TEST(a_capability_that_cannot_be_expanded_is_invalid_data) {
  // The setaf "\x1b[3%dm" reaches %d with nothing pushed, giving "stack is empty"; the sgr0
  // "%p1%z" fails on the byte z. Neither appends anything, so out stays empty.
  ColorTerminal terminal =
      terminal_with(8, {{"setaf", "\x1b[3%dm"}, {"setab", "x"}, {"sgr0", "%p1%z"}});
  std::string out;
  const IoResult<> colour = terminal.append_foreground_sequence(out, 2);
  const IoResult<> reset = terminal.append_reset_sequence(out);
  SUITE_CHECK_EQ(out, "");
  SUITE_ASSERT(!colour);
  SUITE_CHECK_EQ(colour.error().kind(), ErrorKind::InvalidData);
  SUITE_CHECK_EQ(colour.error().detailed(),
                 R"(Custom { kind: InvalidData, error: "stack is empty" })");
  SUITE_ASSERT(!reset);
  SUITE_CHECK_EQ(reset.error().detailed(),
                 R"(Custom { kind: InvalidData, error: "unrecognized format option z" })");
}

SUITE_TEST(static_variables_last_as_long_as_the_terminal) {
  // Trace of "%gA%d%p1%PA": the first call prints static A, still 0, then stores 3 in it; the
  // second prints that 3 and stores 5, so out is "03".
  ColorTerminal terminal = terminal_with(8, {{"setaf", "%gA%d%p1%PA"}, {"setab", "x"}});
  std::string out;
  SUITE_CHECK(terminal.append_foreground_sequence(out, 3));
  SUITE_CHECK(terminal.append_foreground_sequence(out, 5));
  SUITE_CHECK_EQ(out, "03");
}

SUITE_TEST(writes_text_unchanged) {
  ColorTerminal terminal = terminal_with(std::nullopt, {});
  // The explicit length 12 keeps the NUL byte; the escape and % sequences show that write expands
  // nothing.
  const std::string_view text("a\x1b[m%p1%d\0b\n", 12);
  const std::string written = standard_output_of([&] {
    SUITE_CHECK(terminal.write(text));
    SUITE_CHECK(terminal.flush());
  });
  SUITE_CHECK_EQ(written, text);
}

SUITE_TEST(drives_compiled_descriptions_of_both_forms) {
  struct Case {
    const char* path;
    std::uint32_t color_count;
    std::string_view green_ok_reset;
  };
  // colour8's reset keeps its $<2> delay request unexpanded; monochrome has no colours, so only
  // its reset follows "ok".
  const Case cases[] = {
      {TERMINAL_TESTDATA "/c/colour8", 8, "\x1b[32mok\x1b[0m$<2>"},
      {TERMINAL_TESTDATA "/c/colour256", 256, "\x1b[38;5;2mok\x1b(B\x1b[m"},
      {TERMINAL_TESTDATA "/m/monochrome", 0, "ok\x1b[m"},
  };
  for (const Case& c : cases) {
    auto description = read_terminfo_file(c.path);
    SUITE_ASSERT(description, "cannot read ", c.path);
    ColorTerminal terminal(std::move(*description));
    const std::uint32_t count = terminal.color_count();
    SUITE_CHECK(count == c.color_count, c.path, " has ", count, " colours, expected ",
                c.color_count);
    std::string out;
    SUITE_CHECK(terminal.append_foreground_sequence(out, 2));
    out += "ok";
    SUITE_CHECK(terminal.append_reset_sequence(out));
    SUITE_CHECK(out == c.green_ok_reset, c.path, " gave ", quoted(out), ", expected ",
                quoted(c.green_ok_reset));
  }
}

}  // namespace
}  // namespace color_terminal
