#pragma once
// The events that a listing and a run report, and the interface of the
// writers that turn them into text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command_line/run_options.hpp"
#include "platform/clock.hpp"
#include "platform/io_error.hpp"
#include "report/test_case.hpp"

namespace suite {

// What a listing counted among the selected cases.
struct ListingCounts {
  std::size_t tests = 0;
  std::size_t benchmarks = 0;
  std::size_t ignored = 0;  // cases marked ignored, of either kind
  friend bool operator==(const ListingCounts&, const ListingCounts&) = default;
};

// How a case ended.
enum class CaseOutcome : std::uint8_t {
  passed,
  failed,
  time_limit_exceeded,  // passed, but took at least the critical time
  ignored,
  measured,  // a benchmark that was measured
};

// A benchmark's measurement, in nanoseconds per iteration.
struct BenchSummary {
  std::uint64_t median = 0;
  std::uint64_t deviation = 0;
  std::optional<std::uint64_t> megabytes_per_second{};  // when bytes were given
  friend bool operator==(const BenchSummary&, const BenchSummary&) = default;
};

// One finished case.
struct CaseResult {
  TestCase test_case{};
  CaseOutcome outcome = CaseOutcome::passed;
  std::optional<Duration> exec_time{};  // the case's own time, when it ran
  std::string output{};  // what the case wrote, as bytes; empty when not kept
  std::string message{};  // a failure's message that no report shows; or empty
  BenchSummary bench{};  // for a measured benchmark
  friend bool operator==(const CaseResult&, const CaseResult&) = default;
};

// The state of one run that the writers read when it finishes.
struct RunTally {
  std::size_t total = 0;  // cases selected to run
  std::size_t passed = 0;
  std::size_t failed = 0;  // time limits exceeded included
  std::size_t ignored = 0;
  std::size_t measured = 0;      // benchmarks measured
  std::size_t filtered_out = 0;  // table length minus total
  std::optional<Duration> elapsed{};
  std::vector<CaseResult> results{};  // every finished case, in finishing order

  // A run succeeds when no case failed.
  bool success() const { return failed == 0; }
  friend bool operator==(const RunTally&, const RunTally&) = default;
};

// The band that times `test_case` under `limits`.
inline const TimeBand& time_band_of(const TestCase& test_case, const TimeLimits& limits) {
  return test_case.integration ? limits.integration_band : limits.unit_band;
}

// What shapes the per-case text of a run's report.
struct CaseReportSettings {
  bool show_output = false;  // show the output of passed cases too
  // The run's time limits; each case's time is shown when they say so.
  std::optional<TimeLimits> time_limits{};
  std::size_t name_width = 0;  // the longest case name of the table
  bool multithreaded = false;  // cases run on two or more threads
};

// Turns report events into one report format. Every operation returns the
// first I/O error it meets; the caller stops at that error.
class ReportWriter {
 public:
  virtual ~ReportWriter() = default;

  // `listing-start`: the first event of a listing.
  virtual IoResult<> listing_start() = 0;
  // `case-listed`: one selected case of a listing.
  virtual IoResult<> case_listed(const TestCase& test_case) = 0;
  // `listing-finish`: the last event of a listing.
  virtual IoResult<> listing_finish(const ListingCounts& counts) = 0;
  // `run-start`: the first event of a run, with the number of cases to run
  // and the seed of their order, if they are shuffled.
  virtual IoResult<> run_start(std::size_t case_count,
                               std::optional<std::uint64_t> shuffle_seed) = 0;
  // `case-start`: a case is about to run.
  virtual IoResult<> case_start(const TestCase& test_case) = 0;
  // `case-timeout`: a case has been running for over 60 seconds.
  virtual IoResult<> case_timeout(const TestCase& test_case) = 0;
  // `case-result`: a case finished.
  virtual IoResult<> case_result(const CaseResult& result) = 0;
  // `run-finish`: the last event of a run; yields whether the run succeeded.
  virtual IoResult<bool> run_finish(const RunTally& tally) = 0;
};

}  // namespace suite
