#include "platform/clock.hpp"

#include <suite/suite.hpp>

// Named in the plural: the C library has a function ::clock.
namespace clocks {
using namespace suite;
namespace {

SUITE_TEST(elapsed_borrows_a_second_when_the_nanoseconds_wrap) {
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
  for (const Case& c : cases) {
    const Duration elapsed = elapsed_between({c.start}, {c.end});
    SUITE_CHECK(elapsed == c.elapsed, c.start.tv_sec, "s ", c.start.tv_nsec, "ns to ",
                c.end.tv_sec, "s ", c.end.tv_nsec, "ns gave ", elapsed.seconds, "s ",
                elapsed.nanoseconds, "ns, expected ", c.elapsed.seconds, "s ",
                c.elapsed.nanoseconds, "ns");
  }
}

}  // namespace
}  // namespace clocks
