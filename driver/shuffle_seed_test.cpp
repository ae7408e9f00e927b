/*
 * Tests seed choice with fixed clocks. A given seed wins whatever the clock says, shuffling alone
 * draws the nanoseconds since 1970, and a clock before 1970 is fatal. The fatal case runs in a
 * child process, so that its exit status and standard error can be checked.
 */
#include "driver/shuffle_seed.hpp"

#include <regex>
#include <suite/suite.hpp>

#include "test_support/child_process.hpp"

namespace shuffle_seed {
using namespace suite;
namespace {

timespec at_2026() { return {1'796'000'000, 123'456'789}; }
// 600'000'000'000 s times 10^9 overflows 64 bits, which shows that the seed keeps the low bits of
// the product.
timespec far_future() { return {600'000'000'000, 5}; }
timespec before_1970() { return {-2, 500'000'000}; }
timespec one_nanosecond_before_1970() { return {-1, 999'999'999}; }

SUITE_TEST(the_given_seed_wins_over_the_clock) {
  RunOptions options;
  SUITE_CHECK_EQ(choose_shuffle_seed(options, at_2026), std::nullopt);
  options.shuffle_order = true;
  SUITE_CHECK_EQ(choose_shuffle_seed(options, at_2026), 1'796'000'000'123'456'789u);
  // The count of nanoseconds keeps its low 64 bits.
  SUITE_CHECK_EQ(choose_shuffle_seed(options, far_future),
                 600'000'000'000u * 1'000'000'000u + 5u);
  options.order_seed = 7;
  // With seed 7 given, the pre-1970 clock is never read, so no fatal error follows.
  SUITE_CHECK_EQ(choose_shuffle_seed(options, before_1970), 7u);
  options.shuffle_order = false;
  SUITE_CHECK_EQ(choose_shuffle_seed(options, before_1970), 7u);
}

// How a process ends that draws a seed for a shuffled run from `clock`: the
// fatal error of a clock before 1970 ends it.
ChildEnd drawing_a_seed_from(WallClock clock) {
  RunOptions options;
  options.shuffle_order = true;
  return run_in_child([&] { (void)choose_shuffle_seed(options, clock); });
}

SUITE_TEST(a_clock_before_1970_is_fatal) {
  const ChildEnd before = drawing_a_seed_from(before_1970);
  SUITE_CHECK_EQ(before.exit_status, 101);
  // {-2, 500'000'000} lies 2 s - 0.5 s = 1.5 s before 1970.
  const std::regex report(
      "failed at driver/shuffle_seed.cpp:[0-9]+:[0-9]+:\nFailed to get system time: "
      "the clock lies 1.500000000s before 1970-01-01T00:00:00Z\n");
  SUITE_CHECK(std::regex_search(before.err, report), "standard error: ", before.err);

  // {-1, 999'999'999} lies 1 ns before 1970, which exercises the zero padding of the fraction.
  const ChildEnd just_before = drawing_a_seed_from(one_nanosecond_before_1970);
  SUITE_CHECK_EQ(just_before.exit_status, 101);
  SUITE_CHECK(just_before.err.find("Failed to get system time: the clock lies 0.000000001s "
                                   "before 1970") != std::string::npos,
              "standard error: ", just_before.err);
}

}  // namespace
}  // namespace shuffle_seed
