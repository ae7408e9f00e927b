// A user's test file, as the outside projects build it.

#include <cstdio>
#include <suite/suite.hpp>

namespace geometry {

SUITE_TEST(adds) { SUITE_ASSERT_EQ(1 + 1, 2); }

SUITE_TEST(prints) { std::puts("captured, so a pass never shows it"); }

SUITE_TEST(needs_the_network, SUITE_IGNORE("no network here")) {}

SUITE_BENCH(sums, suite::Bencher& bencher) {
  bencher.iter([] { return suite::black_box(1) + 1; });
}

}  // namespace geometry
