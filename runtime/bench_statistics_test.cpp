#include "runtime/bench_statistics.hpp"

#include <cstdint>
#include <suite/suite.hpp>
#include <vector>

namespace bench_statistics {
using namespace suite;
namespace {

using Samples = std::vector<double>;

// `count` samples around `centre`, alternating `spread` above and below it.
Samples around(double centre, double spread, std::size_t count) {
  Samples samples;
  for (std::size_t i = 0; i < count; ++i) samples.push_back(centre + (i % 2 ? spread : -spread));
  return samples;
}

SUITE_TEST(the_median_is_the_middle_or_the_mean_of_the_two_middles) {
  SUITE_CHECK_EQ(median_of_sorted(Samples{7}), 7);
  SUITE_CHECK_EQ(median_of_sorted(Samples{1, 2, 30}), 2);
  SUITE_CHECK_EQ(median_of_sorted(Samples{1, 2, 3, 40}), 2.5);
}

SUITE_TEST(trimming_drops_what_lies_outside_the_fences) {
  struct Case {
    Samples samples;
    Samples kept;
  };
  const Case cases[] = {
      // Quartiles 99.25 and 101.75: the fences lie at 95.5 and 105.5.
      {{100, 102, 98, 1000, 101, 99}, {98, 99, 100, 101, 102}},
      {{100, 102, 98, 105.5, 101, 99}, {98, 99, 100, 101, 102, 105.5}},
      // Quartiles 98.25 and 100.75: the fences lie at 94.5 and 104.5.
      {{100, 102, 98, 94.4, 101, 99}, {98, 99, 100, 101, 102}},
      {{100, 102, 98, 94.5, 101, 99}, {94.5, 98, 99, 100, 101, 102}},
      // Equal samples leave fences of no width, and stay.
      {{5, 5, 5}, {5, 5, 5}},
      {{5, 5, 5, 5, 6}, {5, 5, 5, 5}},
      {{3}, {3}},
  };
  for (const Case& c : cases) {
    const Samples kept = trimmed_samples(c.samples);
    SUITE_CHECK(kept == c.kept, c.samples, " kept ", kept, ", expected ", c.kept);
  }
}

SUITE_TEST(the_summary_is_the_median_and_deviation_of_the_trimmed_samples) {
  struct Case {
    Samples samples;
    SampleSummary summary;
  };
  const Case cases[] = {
      {{100, 102, 98, 1000, 101, 99}, {.median = 100, .deviation = 1}},
      {{10, 20, 30, 40}, {.median = 25, .deviation = 7.5}},
      {{0.25}, {.median = 0.25, .deviation = 0}},
      // A stretched batch moves neither figure.
      {{4, 4, 4, 5, 4, 400}, {.median = 4, .deviation = 0}},
  };
  for (const Case& c : cases) {
    const SampleSummary summary = summarize_samples(c.samples);
    SUITE_CHECK(summary == c.summary, c.samples, " gave ", summary.median, " +/- ",
                summary.deviation);
  }
}

SUITE_TEST(measuring_stops_on_enough_samples_of_small_spread) {
  struct Case {
    Samples samples;
    bool settled;
  };
  Samples with_outliers = around(1000, 5, 100);
  with_outliers[3] = with_outliers[11] = with_outliers[51] = 9000;
  // Two modes, the median in one of them: most samples lie at no distance
  // from it, but the quartiles see both.
  Samples two_modes(51, 12.0);
  two_modes.insert(two_modes.end(), 50, 10.0);
  const Case cases[] = {
      {around(1000, 10, 99), false},  // too few
      {around(1000, 10, 100), true},  // 1%
      {around(1000, 11, 100), false},
      {around(1000, 10, 1000), true},
      {with_outliers, true},  // outliers are trimmed before the spread is taken
      {two_modes, false},
      {Samples(100, 0.0), true},  // a closure that takes no time
  };
  for (const Case& c : cases) {
    SUITE_CHECK(samples_settled(c.samples) == c.settled, c.samples,
                c.settled ? " did not settle" : " settled");
  }
}

SUITE_TEST(figures_are_whole_nanoseconds_and_decimal_megabytes) {
  struct Case {
    SampleSummary summary;
    std::uint64_t bytes;
    BenchSummary figures;
  };
  const Case cases[] = {
      {{.median = 1499.5, .deviation = 2.4}, 0, {.median = 1500, .deviation = 2}},
      // 1024 bytes in 25 ns: 40.96 bytes per ns, 40,960 MB/s.
      {{.median = 25.4, .deviation = 0.6}, 1024,
       {.median = 25, .deviation = 1, .megabytes_per_second = 40960}},
      {{.median = 3, .deviation = 0}, 1, {.median = 3, .deviation = 0, .megabytes_per_second = 333}},
      {{.median = 2e9, .deviation = 0}, 1, {.median = 2'000'000'000, .megabytes_per_second = 0}},
      {{.median = 0.4, .deviation = 0.1}, 1024, {.median = 0, .deviation = 0}},
      {{.median = 1, .deviation = 0}, UINT64_MAX,
       {.median = 1, .megabytes_per_second = UINT64_MAX}},
      {{.median = 7, .deviation = 0}, UINT64_MAX / 1000,
       {.median = 7, .megabytes_per_second = UINT64_MAX / 1000 * 1000 / 7}},
  };
  for (const Case& c : cases) {
    const BenchSummary figures = bench_figures(c.summary, c.bytes);
    SUITE_CHECK(figures == c.figures, c.summary.median, " ns, ", c.bytes, " bytes gave ",
                figures.median, " +/- ", figures.deviation, " ns, ", figures.megabytes_per_second,
                " MB/s");
  }
}

}  // namespace
}  // namespace bench_statistics
