#pragma once
// How one case of a run ended, as the writers and the log file report it.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/clock.hpp"
#include "report/test_case.hpp"

namespace suite {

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

}  // namespace suite
