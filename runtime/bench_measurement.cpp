#include "runtime/bench_measurement.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/bench_statistics.hpp"

namespace suite {
namespace {

// A batch that takes this long is a sample: reading the clock costs some
// 20 ns and the clock counts whole nanoseconds, both a fifty-thousandth of
// it or less, while a batch is still short enough for a time limit of a
// few seconds to gather thousands of samples.
constexpr double kSampleNanoseconds = 1e6;
// A batch that is not yet a sample aims this far past the sample length,
// so that the next one usually is a sample...
constexpr double kGrowthMargin = 1.2;
// ...but grows at most tenfold, since a short batch says little about how
// the closure scales.
constexpr double kMaxGrowth = 10;
// A closure that runs this many iterations in under a millisecond takes
// less than a millionth of a nanosecond each: the compiler removed it.
constexpr std::uint64_t kMaxIterations = std::uint64_t{1} << 40;

double nanoseconds(Duration duration) {
  return static_cast<double>(duration.seconds) * 1e9 + duration.nanoseconds;
}

// The size of the batch after one of `iterations` that took `batch`
// nanoseconds, too short to be a sample.
std::uint64_t grown(std::uint64_t iterations, double batch) {
  const double factor =
      batch > 0 ? std::min(kMaxGrowth, kGrowthMargin * kSampleNanoseconds / batch) : kMaxGrowth;
  const double next = std::ceil(static_cast<double>(iterations) * factor);
  if (next >= static_cast<double>(kMaxIterations)) return kMaxIterations;
  return std::max(iterations + 1, static_cast<std::uint64_t>(next));
}

}  // namespace

void BenchMeasurement::measure(void* closure, BatchFunction batch) {
  if (++closures_ > 1) return;
  const double limit = nanoseconds(time_limit_);
  const MonotonicInstant start = clock_();
  std::uint64_t iterations = 1;
  double per_iteration = 0;
  // Whether the samples settled takes sorting them all; asking at counts
  // that grow by a tenth keeps that in proportion under a long time limit.
  std::size_t next_settle_check = kFewestSettledSamples;
  for (;;) {
    const MonotonicInstant before = clock_();
    batch(closure, iterations);
    const MonotonicInstant after = clock_();
    const double taken = nanoseconds(elapsed_between(before, after));
    per_iteration = taken / static_cast<double>(iterations);
    if (taken >= kSampleNanoseconds) {
      samples_.push_back(per_iteration);
      if (samples_.size() >= next_settle_check) {
        if (samples_settled(samples_)) return;
        next_settle_check = samples_.size() + samples_.size() / 10;
      }
    } else if (iterations == kMaxIterations) {
      samples_.push_back(per_iteration);
      return;
    } else {
      iterations = grown(iterations, taken);
    }
    const double spent = nanoseconds(elapsed_between(start, after));
    if (spent + per_iteration * static_cast<double>(iterations) > limit) break;
  }
  // A time limit shorter than a sample: the last batch is the longest.
  if (samples_.empty()) samples_.push_back(per_iteration);
}

std::expected<BenchSummary, std::string> BenchMeasurement::figures(std::uint64_t bytes) const {
  if (closures_ == 0) return std::unexpected("the benchmark did not call Bencher::iter");
  if (closures_ > 1) return std::unexpected("the benchmark called Bencher::iter more than once");
  return bench_figures(summarize_samples(samples_), bytes);
}

}  // namespace suite
