/*
 * Tests keep_shard against a table of case counts, shards and the names expected to remain. It
 * then checks that, for every total from 1 to 10, the shards together keep each of ten cases
 * exactly once. Cases are named by the digit of their position, so the kept names read as the
 * positions.
 */
#include "driver/sharding.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <suite/suite.hpp>
#include <vector>

namespace sharding {
using namespace suite;
namespace {

// Cases named "0", "1", ... in that order.
std::vector<TestCase> numbered_cases(std::size_t count) {
  // Only ten names exist, so count must not exceed 10.
  static const std::vector<std::string> kNames = [] {
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) names.push_back(std::to_string(i));
    return names;
  }();
  std::vector<TestCase> cases;
  for (std::size_t i = 0; i < count; ++i) cases.push_back({.name = kNames[i]});
  return cases;
}

std::string names(const std::vector<TestCase>& cases) {
  std::string result;
  for (const TestCase& test_case : cases) result += test_case.name;
  return result;
}

SUITE_TEST(keeps_the_positions_that_the_index_gives_modulo_the_total) {
  struct Case {
    std::size_t count;
    Shard shard;
    std::string kept;
  };
  // The last two rows use a total of 2^64 - 1, where adding the total to a position would wrap.
  // For index 1 of 3 cases, 1 is kept, then 3 - 1 = 2 <= total stops the loop before the addition,
  // giving "1".
  const Case cases[] = {
      {7, {0, 3}, "036"},
      {7, {1, 3}, "14"},
      {7, {2, 3}, "25"},
      {7, {0, 1}, "0123456"},
      {2, {2, 3}, ""},  // a shard may run nothing
      {0, {0, 3}, ""},
      {3, {1, std::numeric_limits<std::uint64_t>::max()}, "1"},
      {3, {std::numeric_limits<std::uint64_t>::max() - 1,
           std::numeric_limits<std::uint64_t>::max()},
       ""},
  };
  for (const Case& c : cases) {
    std::vector<TestCase> selected = numbered_cases(c.count);
    keep_shard(selected, c.shard);
    const std::string kept = names(selected);
    SUITE_CHECK(kept == c.kept, "shard ", c.shard.index, "/", c.shard.total, " of ", c.count,
                " cases kept \"", kept, "\", expected \"", c.kept, "\"");
  }
}

SUITE_TEST(every_case_falls_in_exactly_one_shard) {
  for (std::uint64_t total = 1; total <= 10; ++total) {
    std::string all;
    for (std::uint64_t index = 0; index < total; ++index) {
      std::vector<TestCase> selected = numbered_cases(10);
      keep_shard(selected, {index, total});
      all += names(selected);
    }
    // Sorting the joined names makes the comparison independent of shard order: any missing or
    // doubled case breaks the match.
    std::ranges::sort(all);
    SUITE_CHECK(all == "0123456789", total, " shards kept \"", all, "\"");
  }
}

}  // namespace
}  // namespace sharding
