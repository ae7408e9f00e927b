#pragma once
// What a benchmark's samples come to. A sample is the time of one batch of
// iterations divided by their number: nanoseconds per iteration.

#include <cstdint>
#include <span>
#include <vector>

#include "report/report_writer.hpp"

namespace suite {

// The centre and spread of a benchmark's samples once outliers are left out.
struct SampleSummary {
  double median = 0;
  // Half the interquartile range: the median's distance to either quartile
  // when they lie evenly around it.
  double deviation = 0;
  friend bool operator==(const SampleSummary&, const SampleSummary&) = default;
};

// The median of `sorted`, which is in ascending order and not empty.
double median_of_sorted(std::span<const double> sorted);

// The samples inside Tukey's fences (no further than 1.5 interquartile
// ranges below the first quartile or above the third), in ascending order:
// a batch that the scheduler or an interrupt stretched does not move the
// figures.
std::vector<double> trimmed_samples(std::span<const double> samples);

// The median and half the interquartile range of `samples` (not empty)
// after trimming.
SampleSummary summarize_samples(std::span<const double> samples);

// The fewest samples that settle a measurement: with a millisecond each or
// more, they span a tenth of a second, and a burst of interference from
// other processes cannot make up their majority.
inline constexpr std::size_t kFewestSettledSamples = 100;

// Whether `samples` pin the median down well enough to stop measuring: at
// least kFewestSettledSamples of them, whose deviation after trimming is at
// most 1% of their median.
bool samples_settled(std::span<const double> samples);

// The figures that reports show for `summary`: whole nanoseconds, rounded to
// nearest, and when `bytes` (handled per iteration) is not 0, decimal
// megabytes per second from the rounded median, rounded down. A median that
// rounds to 0 has no throughput figure.
BenchSummary bench_figures(const SampleSummary& summary, std::uint64_t bytes);

}  // namespace suite
