#include "driver/case_order.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace suite {
namespace {

// The names of `cases`, one letter each, in their order.
std::string order_of(const std::vector<TestCase>& cases) {
  std::string letters;
  for (const TestCase& test_case : cases) letters += test_case.name;
  return letters;
}

TEST(CaseOrder, ASeedGivesTheSplitMixOrder) {
  // Orders that an independent implementation of the generator gives.
  const std::pair<std::uint64_t, std::string_view> cases[] = {
      {7, "ibfjaedcgh"},
      {0, "gdcjibehaf"},
      {UINT64_MAX, "dechfaibjg"},
  };
  static constexpr std::string_view kLetters = "abcdefghij";
  for (const auto& [seed, order] : cases) {
    std::vector<TestCase> table;
    for (std::size_t i = 0; i < kLetters.size(); ++i) table.push_back({.name = kLetters.substr(i, 1)});
    shuffle_cases(table, seed);
    EXPECT_EQ(order_of(table), order) << seed;
  }
}

TEST(CaseOrder, NoneOrOneCaseStaysAsItIs) {
  std::vector<TestCase> one{{.name = "a"}};
  shuffle_cases(one, 7);
  EXPECT_EQ(order_of(one), "a");
  shuffle_cases({}, 7);
}

}  // namespace
}  // namespace suite
