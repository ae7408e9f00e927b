#pragma once
// Measuring the closure that a benchmark's body hands to Bencher::iter:
// batches of its iterations timed on the monotonic clock, until the
// samples settle or the benchmark's time is up.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "report/report_writer.hpp"

namespace suite {

// Runs `iterations` iterations of the closure that `closure` points to, as
// Bencher::iter erases it.
using BatchFunction = void (*)(void* closure, std::uint64_t iterations);

// A source of monotonic clock readings; a parameter so that tests can stand
// in for the system's clock.
using MonotonicClock = MonotonicInstant (*)();

// The measurement of one benchmark; the Bencher that its body receives
// hands it the closure.
class BenchMeasurement {
 public:
  // A measurement that stops once `time_limit` is about to pass, whatever
  // the samples say.
  explicit BenchMeasurement(Duration time_limit, MonotonicClock clock = monotonic_now)
      : time_limit_(time_limit), clock_(clock) {}

  // Times batches of the closure's iterations: a batch grows until it takes
  // long enough for the clock not to matter, then batches of that size are
  // the samples. Stops when the samples settle, or before a batch that
  // would end past the time limit; a closure slower than the limit runs
  // once. Only the first call measures: a body measures one closure.
  void measure(void* closure, BatchFunction batch);

  // The samples taken, in nanoseconds per iteration.
  std::span<const double> samples() const { return samples_; }

  // The figures of the measured closure, `bytes` being what one iteration
  // handles; or the failure's message when the body did not hand over
  // exactly one closure.
  std::expected<BenchSummary, std::string> figures(std::uint64_t bytes) const;

 private:
  const Duration time_limit_;
  const MonotonicClock clock_;
  std::vector<double> samples_;
  std::uint64_t closures_ = 0;  // handed to measure()
};

}  // namespace suite
