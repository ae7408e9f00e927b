/*
 * Checks that shuffle_cases gives a fixed order for each given seed and leaves zero or one case
 * unchanged.
 */
#include "driver/case_order.hpp"

#include <string>
#include <suite/suite.hpp>
#include <vector>

namespace case_order {
using namespace suite;
namespace {

// The names of `cases`, one letter each, in their order.
std::string order_of(const std::vector<TestCase>& cases) {
  std::string letters;
  for (const TestCase& test_case : cases) letters += test_case.name;
  return letters;
}

SUITE_TEST(a_seed_gives_the_split_mix_order) {
  // Orders that an independent implementation of the generator gives.
  const std::pair<std::uint64_t, std::string_view> cases[] = {
      {7, "ibfjaedcgh"},
      {0, "gdcjibehaf"},
      {UINT64_MAX, "dechfaibjg"},
  };
  // Ten one-letter names, so the concatenation from order_of shows the whole order. Seeds 0 and
  // UINT64_MAX cover both ends, and UINT64_MAX makes the generator's first addition wrap.
  static constexpr std::string_view kLetters = "abcdefghij";
  for (const auto& [seed, order] : cases) {
    std::vector<TestCase> table;
    for (std::size_t i = 0; i < kLetters.size(); ++i) table.push_back({.name = kLetters.substr(i, 1)});
    shuffle_cases(table, seed);
    const std::string shuffled = order_of(table);
    SUITE_CHECK(shuffled == order, "seed ", seed, " gave ", shuffled, ", expected ", order);
  }
}

SUITE_TEST(none_or_one_case_stays_as_it_is) {
  std::vector<TestCase> one{{.name = "a"}};
  shuffle_cases(one, 7);
  SUITE_CHECK_EQ(order_of(one), "a");
  // An empty span performs no swap; the case passes as long as the call returns.
  shuffle_cases({}, 7);
}

}  // namespace
}  // namespace case_order
