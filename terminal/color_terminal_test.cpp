#include "terminal/color_terminal.hpp"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "test_support/standard_output_capture.hpp"
#include "terminal/terminfo_reader.hpp"

namespace suite {
namespace {

// A setaf that shows the colour it was given.
constexpr std::string_view kSetaf = "<%p1%d>";

ColorTerminal terminal_with(std::optional<std::uint32_t> colors,
                            std::vector<NamedString> strings) {
  std::vector<NamedNumber> numbers;
  if (colors) numbers.push_back({"colors", *colors});
  return ColorTerminal(describe_terminal("test", numbers, strings));
}

TEST(ColorTerminal, CountsColoursOnlyWithBothColourSequences) {
  struct Case {
    std::optional<std::uint32_t> colors;
    std::vector<NamedString> strings;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {8, {{"setaf", kSetaf}, {"setab", "x"}}, 8},
      {0x1000000, {{"setaf", kSetaf}, {"setab", "x"}}, 0x1000000},
      {8, {{"setaf", kSetaf}}, 0},
      {8, {{"setab", "x"}}, 0},
      {std::nullopt, {{"setaf", kSetaf}, {"setab", "x"}}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(terminal_with(c.colors, c.strings).color_count(), c.expected)
        << c.colors.value_or(0) << " " << c.strings.size();
}

TEST(ColorTerminal, SelectsTheForegroundColourItHasOrItsBaseColour) {
  struct Case {
    std::uint32_t colors;
    std::uint32_t colour;
    std::string_view sequence;  // empty: the terminal has no such colour
  };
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
    ASSERT_TRUE(terminal.append_foreground_sequence(out, c.colour));
    EXPECT_EQ(out, "text before" + std::string(c.sequence)) << c.colors << " " << c.colour;
  }
}

TEST(ColorTerminal, ResetsWithTheFirstOfSgr0SgrAndOp) {
  struct Case {
    std::vector<NamedString> strings;
    std::string_view sequence;  // empty: the description has no reset
  };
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
    ASSERT_TRUE(terminal.append_reset_sequence(out));
    EXPECT_EQ(out, "text before" + std::string(c.sequence)) << c.sequence;
  }
}

TEST(ColorTerminal, ACapabilityThatCannotBeExpandedIsInvalidData) {
  ColorTerminal terminal =
      terminal_with(8, {{"setaf", "\x1b[3%dm"}, {"setab", "x"}, {"sgr0", "%p1%z"}});
  std::string out;
  const IoResult<> colour = terminal.append_foreground_sequence(out, 2);
  const IoResult<> reset = terminal.append_reset_sequence(out);
  EXPECT_EQ(out, "");
  ASSERT_FALSE(colour);
  EXPECT_EQ(colour.error().kind(), ErrorKind::InvalidData);
  EXPECT_EQ(colour.error().detailed(), R"(Custom { kind: InvalidData, error: "stack is empty" })");
  ASSERT_FALSE(reset);
  EXPECT_EQ(reset.error().detailed(),
            R"(Custom { kind: InvalidData, error: "unrecognized format option z" })");
}

TEST(ColorTerminal, StaticVariablesLastAsLongAsTheTerminal) {
  ColorTerminal terminal = terminal_with(8, {{"setaf", "%gA%d%p1%PA"}, {"setab", "x"}});
  std::string out;
  EXPECT_TRUE(terminal.append_foreground_sequence(out, 3));
  EXPECT_TRUE(terminal.append_foreground_sequence(out, 5));
  EXPECT_EQ(out, "03");
}

TEST(ColorTerminal, WritesTextUnchanged) {
  ColorTerminal terminal = terminal_with(std::nullopt, {});
  const std::string_view text("a\x1b[m%p1%d\0b\n", 12);
  EXPECT_EQ(standard_output_of([&] {
              EXPECT_TRUE(terminal.write(text));
              EXPECT_TRUE(terminal.flush());
            }),
            text);
}

TEST(ColorTerminal, DrivesCompiledDescriptionsOfBothForms) {
  struct Case {
    const char* path;
    std::uint32_t color_count;
    std::string_view green_ok_reset;
  };
  const Case cases[] = {
      {"testdata/c/colour8", 8, "\x1b[32mok\x1b[0m$<2>"},
      {"testdata/c/colour256", 256, "\x1b[38;5;2mok\x1b(B\x1b[m"},
      {"testdata/m/monochrome", 0, "ok\x1b[m"},
  };
  for (const Case& c : cases) {
    auto description = read_terminfo_file(c.path);
    ASSERT_TRUE(description) << c.path;
    ColorTerminal terminal(std::move(*description));
    EXPECT_EQ(terminal.color_count(), c.color_count) << c.path;
    std::string out;
    EXPECT_TRUE(terminal.append_foreground_sequence(out, 2));
    out += "ok";
    EXPECT_TRUE(terminal.append_reset_sequence(out));
    EXPECT_EQ(out, c.green_ok_reset) << c.path;
  }
}

}  // namespace
}  // namespace suite
