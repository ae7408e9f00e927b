// Recording finished cases: the counts that the summaries show, and the
// results that the blocks and the junit document list.

#include "report/run_tally.hpp"

#include <array>
#include <string_view>
#include <suite/suite.hpp>
#include <vector>

namespace run_tally {
using namespace suite;
namespace {

SUITE_TEST(counts_each_outcome_as_it_is_recorded) {
  using enum CaseOutcome;
  using Counts = std::array<std::size_t, 4>;  // passed, failed, ignored, measured
  struct Case {
    std::vector<CaseOutcome> outcomes;
    Counts counts;
    bool success;
  };
  const Case cases[] = {
      {{}, {0, 0, 0, 0}, true},
      {{passed, ignored, measured, passed}, {2, 0, 1, 1}, true},
      {{failed}, {0, 1, 0, 0}, false},
      // A case past its critical time passed, but counts as a failure.
      {{time_limit_exceeded}, {0, 1, 0, 0}, false},
      {{ignored, failed, time_limit_exceeded, passed, measured}, {1, 2, 1, 1}, false},
  };
  for (const Case& c : cases) {
    RunTally tally;
    for (const CaseOutcome outcome : c.outcomes) tally.record({.outcome = outcome});
    const Counts counts{tally.passed(), tally.failed(), tally.ignored(), tally.measured()};
    SUITE_CHECK(counts == c.counts, "after ", c.outcomes.size(), " outcomes: counts ", counts,
                ", expected ", c.counts);
    SUITE_CHECK(tally.success() == c.success, "after ", c.outcomes.size(),
                " outcomes: success ", tally.success());
    SUITE_CHECK_EQ(tally.results().size(), c.outcomes.size());
  }
}

SUITE_TEST(keeps_the_results_in_finishing_order) {
  RunTally tally;
  const CaseResult& first = tally.record(
      {.test_case = {.name = "b"}, .outcome = CaseOutcome::failed, .output = "out\n"});
  SUITE_CHECK_EQ(first.output, "out\n");
  tally.record({.test_case = {.name = "a"}, .outcome = CaseOutcome::passed});
  tally.record({.test_case = {.name = "c"}, .outcome = CaseOutcome::ignored});

  std::vector<std::string_view> names;
  for (const CaseResult& result : tally.results()) names.push_back(result.test_case.name);
  SUITE_CHECK_EQ(names, (std::vector<std::string_view>{"b", "a", "c"}));
  SUITE_CHECK_EQ(tally.results().front().output, "out\n");
}

}  // namespace
}  // namespace run_tally
