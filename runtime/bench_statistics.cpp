#include "runtime/bench_statistics.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace suite {
namespace {

constexpr double kSettledRelativeDeviation = 0.01;
// Tukey's factor: wide enough that timing noise of an undisturbed run
// stays inside, narrow enough that a batch with a preemption in it does not.
constexpr double kFenceFactor = 1.5;

// The quantile `fraction` of `sorted`, interpolated linearly between the
// two nearest ranks (so the quantile 0.5 is the median).
double quantile_of_sorted(std::span<const double> sorted, double fraction) {
  const double rank = fraction * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(rank);
  if (below + 1 >= sorted.size()) return sorted[below];
  return sorted[below] + (rank - static_cast<double>(below)) * (sorted[below + 1] - sorted[below]);
}

std::uint64_t rounded(double nanoseconds) {
  return static_cast<std::uint64_t>(std::llround(nanoseconds));
}

// bytes * 1000 / nanoseconds, rounded down, without overflowing on the way
// (for medians below 2^64 / 1000 ns, half a year); the most a 64-bit count
// holds when the result does not fit.
std::uint64_t megabytes_per_second(std::uint64_t bytes, std::uint64_t nanoseconds) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t whole = bytes / nanoseconds;
  const std::uint64_t rest = bytes % nanoseconds;
  if (whole > kMax / 1000) return kMax;
  return whole * 1000 + rest * 1000 / nanoseconds;
}

}  // namespace

double median_of_sorted(std::span<const double> sorted) { return quantile_of_sorted(sorted, 0.5); }

std::vector<double> trimmed_samples(std::span<const double> samples) {
  std::vector<double> sorted(samples.begin(), samples.end());
  std::ranges::sort(sorted);
  const double first = quantile_of_sorted(sorted, 0.25);
  const double third = quantile_of_sorted(sorted, 0.75);
  const double reach = kFenceFactor * (third - first);
  std::erase_if(sorted, [&](double sample) {
    return sample < first - reach || sample > third + reach;
  });
  return sorted;
}

SampleSummary summarize_samples(std::span<const double> samples) {
  const std::vector<double> kept = trimmed_samples(samples);
  const double spread = quantile_of_sorted(kept, 0.75) - quantile_of_sorted(kept, 0.25);
  return {.median = median_of_sorted(kept), .deviation = spread / 2};
}

bool samples_settled(std::span<const double> samples) {
  if (samples.size() < kFewestSettledSamples) return false;
  const SampleSummary summary = summarize_samples(samples);
  return summary.deviation <= kSettledRelativeDeviation * summary.median;
}

BenchSummary bench_figures(const SampleSummary& summary, std::uint64_t bytes) {
  BenchSummary figures{.median = rounded(summary.median), .deviation = rounded(summary.deviation)};
  if (bytes != 0 && figures.median != 0)
    figures.megabytes_per_second = megabytes_per_second(bytes, figures.median);
  return figures;
}

}  // namespace suite
