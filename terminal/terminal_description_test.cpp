/*
 * Tests describe_terminal and the lookups on the TerminalDescription it returns. The name field is
 * split at every "|" and empty pieces are kept, so "a||b|" gives four names and an empty field
 * gives one empty name. A number or string given under a name that is not a standard capability
 * cannot be looked up. A zero number and an empty string remain values, distinct from absent ones.
 */
#include "terminal/terminal_description.hpp"

#include <suite/suite.hpp>

namespace terminal_description {
using namespace suite;
namespace {

SUITE_TEST(splits_the_name_field_at_bars) {
  struct Case {
    std::string_view field;
    std::vector<std::string_view> names;
  };
  const Case cases[] = {
      {"xterm", {"xterm"}},
      {"xterm-256color|xterm with 256 colors",
       {"xterm-256color", "xterm with 256 colors"}},
      {"a||b|", {"a", "", "b", ""}},
      {"", {""}},
  };
  for (const Case& c : cases) {
    // No numbers or strings are given, so only the name field decides the result.
    const TerminalDescription description = describe_terminal(c.field, {}, {});
    const std::vector<std::string_view> names = description.names();
    SUITE_CHECK(names == c.names, "\"", c.field, "\" gave ", names, ", expected ", c.names);
  }
}

SUITE_TEST(looks_up_what_was_given_by_standard_name) {
  const NamedNumber numbers[] = {{"colors", 8}, {"cols", 0}, {"nonsense", 1}};
  const NamedString strings[] = {
      {"setaf", "\x1b[3%p1%dm"}, {"sgr0", ""}, {"bogus", "x"}};
  const TerminalDescription description =
      describe_terminal("cygwin", numbers, strings);

  SUITE_CHECK_EQ(description.number("colors"), 8u);
  SUITE_CHECK_EQ(description.number("cols"), 0u);
  SUITE_CHECK_EQ(description.number("lines"), std::nullopt);
  SUITE_CHECK_EQ(description.number("nonsense"), std::nullopt);
  SUITE_CHECK_EQ(description.string("setaf"), "\x1b[3%p1%dm");
  SUITE_CHECK_EQ(description.string("sgr0"), "");
  SUITE_CHECK_EQ(description.string("setab"), std::nullopt);
  SUITE_CHECK_EQ(description.string("bogus"), std::nullopt);
  SUITE_CHECK(!description.flag("am"));
  SUITE_CHECK_EQ(description.names(), std::vector<std::string_view>{"cygwin"});
}

}  // namespace
}  // namespace terminal_description
