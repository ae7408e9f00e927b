#include "test_support/gcc_positions.hpp"

#include <suite/suite.hpp>

namespace gcc_positions {
using namespace suite;
namespace {

SUITE_TEST(moves_clangs_positions_of_macros_and_fatal_to_gccs) {
  struct Case {
    std::string_view source;
    LineAndColumn clang;
    LineAndColumn gcc;
  };
  const Case cases[] = {
      // A macro: from the parenthesis that ends its invocation to its name.
      {"SUITE_TEST(passes) {}", {1, 18}, {1, 1}},
      {"  SUITE_ASSERT(f(1) == (2));", {1, 27}, {1, 3}},
      {"SUITE_TEST(x, SUITE_MUST_FAIL(\"y\")) {}", {1, 35}, {1, 1}},
      {"  SUITE_CHECK_EQ(\n      f(\")\", ')'),  // )\n      2);", {3, 8}, {1, 3}},
      {"  SUITE_CHECK(a /* ( */);", {1, 24}, {1, 3}},
      // suite::fatal: from its first argument to its opening parenthesis.
      {"  suite::fatal(\"x\");", {1, 16}, {1, 15}},
      {"  bencher.iter([] { suite::fatal( 1); });", {1, 35}, {1, 33}},
      // Anything else, and what lies outside the source, stays.
      {"  other(\"x\");", {1, 9}, {1, 9}},
      {"  f(g(1));", {1, 9}, {1, 9}},
      {"SUITE_TEST(passes) {}", {2, 1}, {2, 1}},
      {"SUITE_TEST(passes) {}", {1, 0}, {1, 0}},
  };
  for (const Case& c : cases) {
    const LineAndColumn gcc = gcc_position(c.source, c.clang);
    SUITE_CHECK(gcc == c.gcc, c.source, " at ", c.clang.line, ":", c.clang.column, " gives ",
                gcc.line, ":", gcc.column);
  }
}

}  // namespace
}  // namespace gcc_positions
