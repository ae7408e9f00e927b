#include "runtime/bench_measurement.hpp"

#include <cstdint>
#include <suite/suite.hpp>
#include <vector>

namespace bench_measurement {
using namespace suite;
namespace {

// The stand-in clock, in nanoseconds; only the batches move it.
std::uint64_t fake_now = 0;

MonotonicInstant fake_clock() {
  return {{.tv_sec = static_cast<time_t>(fake_now / 1'000'000'000),
           .tv_nsec = static_cast<long>(fake_now % 1'000'000'000)}};
}

// A closure whose iterations take, batch after batch, the nanoseconds of
// `costs` in turn; it records the size of every batch.
struct FakeClosure {
  std::vector<double> costs;
  std::vector<std::uint64_t> batches{};

  static void run(void* erased, std::uint64_t iterations) {
    auto& closure = *static_cast<FakeClosure*>(erased);
    const double cost = closure.costs[closure.batches.size() % closure.costs.size()];
    fake_now += static_cast<std::uint64_t>(cost * static_cast<double>(iterations));
    closure.batches.push_back(iterations);
  }
};

Duration milliseconds(std::uint64_t count) {
  return {count / 1000, static_cast<std::uint32_t>(count % 1000 * 1'000'000)};
}

// The fake clock's reading when a measurement starts; just short of a
// whole second, so that batches cross one.
constexpr std::uint64_t kStart = 7'999'999'990;

// `closure` measured under `limit` on the fake clock.
BenchMeasurement measured(FakeClosure& closure, Duration limit) {
  fake_now = kStart;
  BenchMeasurement measurement(limit, fake_clock);
  measurement.measure(&closure, FakeClosure::run);
  return measurement;
}

using Batches = std::vector<std::uint64_t>;

SUITE_TEST(batches_grow_until_they_take_a_millisecond_then_settle) {
  FakeClosure closure{.costs = {10}};
  const BenchMeasurement measurement = measured(closure, milliseconds(3000));
  Batches expected = {1, 10, 100, 1'000, 10'000};
  expected.insert(expected.end(), 100, 100'000);
  SUITE_CHECK_EQ(closure.batches, expected);
  SUITE_CHECK_EQ(measurement.figures(1000), (BenchSummary{.median = 10, .deviation = 0,
                                                          .megabytes_per_second = 100'000}));
}

SUITE_TEST(slow_closures_run_a_few_times_at_most) {
  struct Case {
    double cost;
    std::size_t runs;
  };
  // A closure slower than the limit runs once; no batch starts that would
  // end past the limit.
  const Case cases[] = {{5e9, 1}, {3e9, 1}, {1.5e9, 2}, {1e9, 3}, {0.9e9, 3}};
  for (const Case& c : cases) {
    FakeClosure closure{.costs = {c.cost}};
    const BenchMeasurement measurement = measured(closure, milliseconds(3000));
    SUITE_CHECK(closure.batches == Batches(c.runs, 1), "iterations of ", c.cost,
                " ns ran in batches ", closure.batches);
    SUITE_CHECK_EQ(measurement.figures(0)->median, static_cast<std::uint64_t>(c.cost));
  }
}

SUITE_TEST(samples_that_do_not_settle_stop_at_the_time_limit) {
  FakeClosure closure{.costs = {10, 12}};
  const BenchMeasurement measurement = measured(closure, milliseconds(100));
  SUITE_CHECK_LE(fake_now - kStart, 100'000'000u);
  SUITE_CHECK_GT(fake_now - kStart + 1'200'000, 100'000'000u);  // no time left for a batch
  SUITE_CHECK_GT(measurement.samples().size(), 50u);
  SUITE_CHECK_EQ(measurement.figures(0)->median, 11u);
}

SUITE_TEST(a_short_limit_still_gives_the_longest_batch_as_the_sample) {
  FakeClosure closure{.costs = {10}};
  const BenchMeasurement measurement = measured(closure, Duration{0, 500'000});
  SUITE_CHECK_EQ(closure.batches, (Batches{1, 10, 100, 1'000, 10'000}));
  SUITE_CHECK_EQ(measurement.samples().size(), 1u);
  SUITE_CHECK_EQ(measurement.figures(0)->median, 10u);
}

SUITE_TEST(a_closure_that_takes_no_time_stops_at_the_largest_batch) {
  FakeClosure closure{.costs = {0}};
  const BenchMeasurement measurement = measured(closure, milliseconds(3000));
  SUITE_CHECK_EQ(closure.batches.size(), 14u);  // 1, 10, ... 10^12, then 2^40
  SUITE_CHECK_EQ(closure.batches.back(), std::uint64_t{1} << 40);
  SUITE_CHECK_EQ(measurement.figures(64), (BenchSummary{.median = 0, .deviation = 0}));
}

SUITE_TEST(a_body_measures_exactly_one_closure) {
  const BenchMeasurement untouched(milliseconds(3000), fake_clock);
  SUITE_CHECK_EQ(untouched.figures(0).error(), "the benchmark did not call Bencher::iter");

  FakeClosure first{.costs = {2e9}};
  BenchMeasurement twice = measured(first, milliseconds(3000));
  FakeClosure second{.costs = {1}};
  twice.measure(&second, FakeClosure::run);
  SUITE_CHECK_EQ(first.batches.size(), 1u);
  SUITE_CHECK(second.batches.empty());
  SUITE_CHECK_EQ(twice.figures(0).error(), "the benchmark called Bencher::iter more than once");
}

}  // namespace
}  // namespace bench_measurement
