/*
 * Turns what a case did into a CaseResult. A FailureRecord collects failures while the case runs.
 * judged_result judges by those failures and the must-fail mark. finished_result then applies, to
 * a pass only, a benchmark's error or measurement and then the time limit. The other functions
 * build the results of ignored cases and the messages for a worker that died or was killed.
 */
#include "driver/case_verdict.hpp"

#include <cstring>
#include <sys/wait.h>

#include "platform/escaped_text.hpp"
#include "platform/number_format.hpp"

namespace suite {
namespace {

// Judges a must-fail case by its failures.
void judge_must_fail(CaseResult& result, const FailureRecord& failures) {
  // A must-fail case with no failure fails.
  if (!failures.failed()) {
    result.outcome = CaseOutcome::failed;
    result.message = "test did not fail as expected";
    return;
  }
  // With no expected text, any failure leaves the must-fail case passed.
  if (result.test_case.expected_text.empty() || failures.expected_text_seen()) return;
  result.outcome = CaseOutcome::failed;
  result.message = "failure message did not contain the expected text\n  failure message: \"";
  // first_message has a value here, because failures.failed() was true above.
  append_escaped(result.message, *failures.first_message());
  result.message += "\"\n    expected text: \"";
  append_escaped(result.message, result.test_case.expected_text);
  result.message += '"';
}

}  // namespace

bool FailureRecord::add(std::string_view message, std::string_view expected_text) {
  const bool first = !first_message_;
  // Only the first failure's message is kept; later ones never replace it.
  if (first) first_message_ = std::string(message);
  // Once the text has been seen it is not searched again, so only the first message that holds it
  // returns true. An empty expected text is found in any message, so the first failure sets the
  // flag.
  const bool holds_text =
      !expected_text_seen_ && message.find(expected_text) != std::string_view::npos;
  expected_text_seen_ = expected_text_seen_ || holds_text;
  return first || holds_text;
}

CaseResult judged_result(const TestCase& test_case, Duration exec_time, std::string output,
                         const FailureRecord& failures) {
  CaseResult result{.test_case = test_case, .exec_time = exec_time, .output = std::move(output)};
  if (test_case.must_fail) {
    judge_must_fail(result, failures);
  } else if (failures.failed()) {
    result.outcome = CaseOutcome::failed;
  }
  return result;
}

CaseResult finished_result(const TestCase& test_case, const CaseEnd& end, std::string output,
                           const FailureRecord& failures,
                           const std::optional<TimeLimits>& time_limits) {
  CaseResult result = judged_result(test_case, end.exec_time, std::move(output), failures);
  // A bench error outranks a measurement. Only passed results change, so a case that already
  // failed keeps its own message.
  if (result.outcome == CaseOutcome::passed && !end.bench_error.empty()) {
    result.outcome = CaseOutcome::failed;
    result.message = end.bench_error;
  } else if (result.outcome == CaseOutcome::passed && end.measured) {
    result.outcome = CaseOutcome::measured;
    result.bench = end.figures;
  }
  apply_time_limit(result, time_limits);
  return result;
}

void apply_time_limit(CaseResult& result, const std::optional<TimeLimits>& time_limits) {
  // The comparison is >=, so reaching the critical time exactly counts. With a critical time of 2
  // s, a case that ran 2.0 s exceeds it and one that ran 1.999999999 s passes.
  if (result.outcome == CaseOutcome::passed && time_limits && time_limits->fail_on_excess &&
      *result.exec_time >= time_band_of(result.test_case, *time_limits).critical_after) {
    result.outcome = CaseOutcome::time_limit_exceeded;
  }
}

CaseResult ignored_result(const TestCase& test_case) {
  return CaseResult{.test_case = test_case, .outcome = CaseOutcome::ignored};
}

std::string process_end_message(int wait_status) {
  std::string message = "the case's process ";
  if (WIFSIGNALED(wait_status)) {
    const int signal_number = WTERMSIG(wait_status);
    message += "was killed by signal ";
    append_decimal(message, static_cast<std::uint64_t>(signal_number));
    // sigabbrev_np gives null for a number it has no name for; the message then ends with the
    // number alone.
    if (const char* abbreviation = sigabbrev_np(signal_number)) {
      message += " (SIG";
      message += abbreviation;
      message += ')';
    }
    return message;
  }
  // Any status that is not a signal is read as a normal exit. For example, 3 << 8 gives exit
  // status 3.
  message += "ended with exit status ";
  append_decimal(message, static_cast<std::uint64_t>(WEXITSTATUS(wait_status)));
  return message;
}

std::string time_limit_message(std::uint64_t seconds) {
  std::string message = "the case's process was killed after ";
  append_decimal(message, seconds);
  message += " seconds";
  return message;
}

}  // namespace suite
