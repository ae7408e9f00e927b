#pragma once
// Judging how a case went: its failures, its must-fail mark, the end of the
// process that ran it, its measurement and its time.

#include <optional>
#include <string>
#include <string_view>

#include "command_line/run_options.hpp"
#include "driver/worker_protocol.hpp"
#include "report/case_result.hpp"
#include "report/report_writer.hpp"

namespace suite {

// What judging needs of a case's failures: the first one's message, and
// whether any message held the text that a must-fail case expects.
class FailureRecord {
 public:
  // Records a failure with `message` of a case that expects `expected_text`
  // (empty for any). True when the record changed: the first failure, or
  // the first whose message holds the text.
  bool add(std::string_view message, std::string_view expected_text);

  bool failed() const { return first_message_.has_value(); }
  const std::optional<std::string>& first_message() const { return first_message_; }
  bool expected_text_seen() const { return expected_text_seen_; }

 private:
  std::optional<std::string> first_message_;
  bool expected_text_seen_ = false;
};

// The result of `test_case`, which ran for `exec_time`, wrote `output` and
// failed as `failures` records, judged by its must-fail mark.
CaseResult judged_result(const TestCase& test_case, Duration exec_time, std::string output,
                         const FailureRecord& failures);

// The result of a case that ended in its worker as `end` tells: judged,
// then, for a benchmark that passed, its measurement, then its time.
CaseResult finished_result(const TestCase& test_case, const CaseEnd& end, std::string output,
                           const FailureRecord& failures,
                           const std::optional<TimeLimits>& time_limits);

// Fails a passed `result` that reached its band's critical time, when the
// time limits say that a case over its time fails.
void apply_time_limit(CaseResult& result, const std::optional<TimeLimits>& time_limits);

// The result of a case that is reported as ignored without running.
CaseResult ignored_result(const TestCase& test_case);

// The message of a case whose process ended with `wait_status` (as waitpid
// gives it) while it ran: "the case's process was killed by signal 11
// (SIGSEGV)" or "the case's process ended with exit status 0".
std::string process_end_message(int wait_status);

// The message of a case whose process was killed after `seconds`.
std::string time_limit_message(std::uint64_t seconds);

}  // namespace suite
