#include "platform/clock.hpp"

#include <gtest/gtest.h>

namespace suite {
namespace {

TEST(Clock, ElapsedBorrowsASecondWhenTheNanosecondsWrap) {
  struct Case {
    timespec start;
    timespec end;
    Duration elapsed;
  };
  const Case cases[] = {
      {{10, 100}, {10, 350}, {0, 250}},
      {{10, 100}, {12, 100}, {2, 0}},
      {{10, 900'000'000}, {11, 100'000'000}, {0, 200'000'000}},
      {{10, 999'999'999}, {12, 0}, {1, 1}},
      {{0, 0}, {86'400, 999'999'999}, {86'400, 999'999'999}},
      // A clock that went backwards, or did not move, gives zero.
      {{10, 500}, {10, 500}, {0, 0}},
      {{10, 500}, {10, 499}, {0, 0}},
      {{11, 100}, {10, 900'000'000}, {0, 0}},
      {{12, 0}, {10, 999'999'999}, {0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(elapsed_between({c.start}, {c.end}), c.elapsed)
        << c.start.tv_sec << "." << c.start.tv_nsec << " to " << c.end.tv_sec << "."
        << c.end.tv_nsec;
}

}  // namespace
}  // namespace suite
