/*
 * Tests split_arguments, which sorts a command line into free arguments and option values looked
 * up by OptionId, using a helper that turns a brace list into a span. The cases cover the "--"
 * that ends the options, values attached with "=" or taken from the next argument, one-character
 * long names read as short names, and clusters of short names. A table of rejected lines checks
 * each exact message. Each message quotes the name as typed, and a scan error is reported before
 * any repetition.
 */
#include "command_line/argument_split.hpp"

#include <initializer_list>
#include <suite/suite.hpp>

namespace argument_split {
using namespace suite;
namespace {

// Wraps the brace list in a span of string_view, so each case can be written inline as a list of
// literals.
std::expected<SplitArguments, std::string> split(std::initializer_list<std::string_view> args) {
  return split_arguments(std::span<const std::string_view>(args.begin(), args.size()));
}

using Values = std::vector<std::string_view>;

SUITE_TEST(free_arguments_and_the_end_of_options) {
  // Before "--", the empty string and a lone "-" are free arguments. After it, everything is free,
  // so "--list" and "-q" set no option.
  const auto result = split({"foo", "", "-", "--exact", "--", "--list", "-", "-q"});
  SUITE_ASSERT(result, result.error());
  SUITE_CHECK_EQ(result->free_arguments, (Values{"foo", "", "-", "--list", "-", "-q"}));
  SUITE_CHECK(result->given(OptionId::exact));
  SUITE_CHECK(!result->given(OptionId::list));
  SUITE_CHECK(!result->given(OptionId::quiet));
}

SUITE_TEST(values_attached_or_taken_from_the_next_argument) {
  // "--skip=" gives an empty value. A missing "=" makes the option take the next argument whatever
  // it looks like, so "--format" takes "--list" and "--color" takes "--".
  const auto result = split({"--skip", "a", "--skip=b", "--skip=", "--format", "--list",
                             "-Zunstable-options", "--color", "--"});
  SUITE_ASSERT(result, result.error());
  SUITE_CHECK_EQ((*result)[OptionId::skip].values, (Values{"a", "b", ""}));
  SUITE_CHECK_EQ(result->value(OptionId::format), "--list");
  SUITE_CHECK(!result->given(OptionId::list));
  // The attached form "-Zunstable-options" keeps the rest of the argument as the value.
  SUITE_CHECK_EQ(result->value(OptionId::unstable), "unstable-options");
  SUITE_CHECK_EQ(result->value(OptionId::color), "--");
}

SUITE_TEST(one_character_long_names_are_short_names) {
  // A single character after "--" is looked up as the short name, so "--h" is -h and "--Z=..."
  // attaches a value to -Z.
  const auto result = split({"--h", "--Z=unstable-options", "--q"});
  SUITE_ASSERT(result, result.error());
  SUITE_CHECK(result->given(OptionId::help));
  SUITE_CHECK(result->given(OptionId::quiet));
  SUITE_CHECK_EQ(result->value(OptionId::unstable), "unstable-options");
}

SUITE_TEST(clusters_of_short_names) {
  // In a cluster the flags are read left to right. A value-taking name at the end takes the next
  // argument, and one in the middle takes the rest of the cluster ("-qZfoo" gives "foo").
  const auto result = split({"-hqZ", "x"});
  SUITE_ASSERT(result, result.error());
  SUITE_CHECK(result->given(OptionId::help));
  SUITE_CHECK(result->given(OptionId::quiet));
  SUITE_CHECK_EQ(result->value(OptionId::unstable), "x");

  const auto attached = split({"-qZfoo"});
  SUITE_ASSERT(attached, attached.error());
  SUITE_CHECK_EQ(attached->value(OptionId::unstable), "foo");
}

SUITE_TEST(the_two_capture_options_are_distinct) {
  // The two spellings are separate options, so giving both is not a repetition.
  const auto result = split({"--no-capture", "--nocapture"});
  SUITE_CHECK(result, result.error());
}

SUITE_TEST(rejects_with_the_name_as_typed) {
  struct Case {
    std::initializer_list<std::string_view> args;
    std::string_view message;
  };
  // "-help" is a cluster: h is accepted and e is refused. "--Help" shows names are case-sensitive.
  // The multi-byte character after -q is quoted whole. Repeats are named by long name ('help',
  // 'quiet') except for Z.
  const Case cases[] = {
      {{"--bogus"}, "Unrecognized option: 'bogus'"},
      {{"--bogus=1"}, "Unrecognized option: 'bogus'"},
      {{"--=1"}, "Unrecognized option: ''"},
      {{"-x"}, "Unrecognized option: 'x'"},
      {{"-help"}, "Unrecognized option: 'e'"},
      {{"-q\xC3\xA9"}, "Unrecognized option: '\xC3\xA9'"},
      {{"--Help"}, "Unrecognized option: 'Help'"},
      {{"--x"}, "Unrecognized option: 'x'"},
      {{"--list=yes"}, "Option 'list' does not take an argument"},
      {{"--h="}, "Option 'h' does not take an argument"},
      {{"--color"}, "Argument to option 'color' missing"},
      {{"-Z"}, "Argument to option 'Z' missing"},
      {{"--Z"}, "Argument to option 'Z' missing"},
      {{"-h", "-h"}, "Option 'help' given more than once"},
      {{"-q", "--quiet"}, "Option 'quiet' given more than once"},
      {{"--nocapture", "--nocapture"}, "Option 'nocapture' given more than once"},
      {{"-Z", "a", "-Zb"}, "Option 'Z' given more than once"},
      // The repetition check runs in table order, after a scan without error.
      {{"--color", "a", "--color", "b", "--list", "--list"}, "Option 'list' given more than once"},
      {{"--list", "--list", "--bogus"}, "Unrecognized option: 'bogus'"},
      // Scanning stops at the first error.
      {{"--help", "--bogus"}, "Unrecognized option: 'bogus'"},
      {{"-x", "--color"}, "Unrecognized option: 'x'"},
  };
  for (const Case& c : cases) {
    const auto result = split(c.args);
    // Asserting first stops the case before error() would be read from an accepted result.
    SUITE_ASSERT(!result, "accepted what should fail with: ", c.message);
    SUITE_CHECK_EQ(result.error(), c.message);
  }
}

}  // namespace
}  // namespace argument_split
