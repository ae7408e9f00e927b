#pragma once
// The events that a listing and a run report, and the interface of the
// writers that turn them into text.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "command_line/run_options.hpp"
#include "platform/io_error.hpp"
#include "report/case_result.hpp"
#include "report/run_tally.hpp"
#include "report/test_case.hpp"

namespace suite {

// What a listing counted among the selected cases.
struct ListingCounts {
  std::size_t tests = 0;
  std::size_t benchmarks = 0;
  std::size_t ignored = 0;  // cases marked ignored, of either kind
  friend bool operator==(const ListingCounts&, const ListingCounts&) = default;
};

// The band that times `test_case` under `limits`.
inline const TimeBand& time_band_of(const TestCase& test_case, const TimeLimits& limits) {
  return test_case.integration ? limits.integration_band : limits.unit_band;
}

// What shapes the text of a writer's report.
struct ReportSettings {
  bool color = false;        // the console may colour status words and times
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
