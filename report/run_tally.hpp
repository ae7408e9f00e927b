#pragma once
// The finished cases of a run, counted by outcome as they are recorded.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "platform/clock.hpp"
#include "report/case_result.hpp"

namespace suite {

// What the writers read of a run when it finishes. The counts change only
// when a result is recorded, so they always agree with the results kept.
class RunTally {
 public:
  std::size_t total = 0;              // cases selected to run
  std::size_t filtered_out = 0;       // table length minus total
  std::optional<Duration> elapsed{};  // the whole run's time, once it is known

  // Makes room for `count` results at once, so that recording them moves
  // none of those kept before.
  void reserve(std::size_t count) { results_.reserve(count); }
  // Keeps `result` after the results recorded before it and counts its
  // outcome; yields the kept result, valid until the next record.
  const CaseResult& record(CaseResult result);

  // Every recorded result, in the order the cases finished.
  std::span<const CaseResult> results() const { return results_; }
  // Cases that passed.
  std::size_t passed() const { return count(CaseOutcome::passed); }
  // Cases that failed, those that exceeded their time limit included.
  std::size_t failed() const {
    return count(CaseOutcome::failed) + count(CaseOutcome::time_limit_exceeded);
  }
  // Cases that did not run.
  std::size_t ignored() const { return count(CaseOutcome::ignored); }
  // Benchmarks measured.
  std::size_t measured() const { return count(CaseOutcome::measured); }
  // A thread that a case started failed after the case ended.
  void record_late_failure() { failed_late_ = true; }
  // A run succeeds when no case failed, nor a thread of one after it.
  bool success() const { return failed() == 0 && !failed_late_; }

 private:
  std::size_t count(CaseOutcome outcome) const {
    return counts_[static_cast<std::size_t>(outcome)];
  }

  std::array<std::size_t, static_cast<std::size_t>(CaseOutcome::measured) + 1> counts_{};
  std::vector<CaseResult> results_;
  bool failed_late_ = false;
};

}  // namespace suite
