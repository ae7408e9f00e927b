/*
 * Tests the verdict functions. FailureRecord is checked for what each added failure changes.
 * judged_result is checked across a table of cases and failure records. finished_result is checked
 * for a benchmark's measurement, a benchmark's error and the time limit. The message builders are
 * checked for signals, exit statuses and killed processes.
 */
#include "driver/case_verdict.hpp"

#include <csignal>
#include <string>
#include <suite/suite.hpp>
#include <sys/wait.h>

namespace case_verdict {
using namespace suite;
namespace {

SUITE_TEST(failure_record_keeps_the_first_message_and_whether_any_held_the_text) {
  FailureRecord record;
  SUITE_CHECK(!record.failed());
  // The first failure changes the record even though it lacks the text.
  SUITE_CHECK(record.add("first", "needle"));
  SUITE_CHECK(!record.add("second", "needle"));
  // This is the first message holding the text, so it changes the record; the next one holding it
  // does not.
  SUITE_CHECK(record.add("a needle here", "needle"));
  SUITE_CHECK(!record.add("another needle", "needle"));
  SUITE_CHECK_EQ(record.first_message(), "first");
  SUITE_CHECK(record.expected_text_seen());
}

SUITE_TEST(judged_result_judges_by_failures_and_the_must_fail_mark) {
  const TestCase plain{.name = "plain"};
  const TestCase must_fail{.name = "must", .must_fail = true};
  // The expected text holds a quote, so the failure message must show it escaped, as \".
  const TestCase must_fail_with{.name = "text", .must_fail = true, .expected_text = "q\""};
  FailureRecord none;
  FailureRecord other;
  // The only failure of other lacks the text, and its newline shows up escaped as \n in the
  // message.
  other.add("other\n", "q\"");
  FailureRecord holding;
  // The first failure lacks the text and the second holds it. first_message is therefore "first",
  // while expected_text_seen is true.
  holding.add("first", "q\"");
  holding.add("with q\"", "q\"");

  struct Row {
    const TestCase& test_case;
    const FailureRecord& failures;
    CaseOutcome outcome;
    std::string message;
  };
  const Row rows[] = {
      {plain, none, CaseOutcome::passed, ""},
      {plain, other, CaseOutcome::failed, ""},
      {must_fail, none, CaseOutcome::failed, "test did not fail as expected"},
      {must_fail, other, CaseOutcome::passed, ""},
      {must_fail_with, holding, CaseOutcome::passed, ""},
      {must_fail_with, other, CaseOutcome::failed,
       "failure message did not contain the expected text\n"
       "  failure message: \"other\\n\"\n    expected text: \"q\\\"\""},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    // Every row gets the same time and output, so only the case and the record decide the outcome
    // and message.
    const CaseResult result = judged_result(row.test_case, {1, 0}, "out", row.failures);
    SUITE_CHECK(result.outcome == row.outcome, "row ", i, " (", row.test_case.name,
                "): outcome ", result.outcome, ", expected ", row.outcome);
    SUITE_CHECK(result.message == row.message, "row ", i, " (", row.test_case.name,
                "): message \"", result.message, "\"");
    SUITE_CHECK_EQ(result.output, "out");
  }
}

SUITE_TEST(finished_result_adds_the_measurement_and_the_time_limit_to_a_pass) {
  const TestCase bench{.name = "b", .kind = CaseKind::benchmark};
  // A measured end turns a pass into measured.
  const CaseEnd measured{.measured = true, .figures = {10, 1, std::nullopt}};
  SUITE_CHECK_EQ(finished_result(bench, measured, "", {}, std::nullopt).outcome,
                 CaseOutcome::measured);
  // A bench error turns a pass into a failure, and the error becomes the message.
  const CaseEnd unmeasured{.bench_error = "the benchmark did not call Bencher::iter"};
  const CaseResult failed = finished_result(bench, unmeasured, "", {}, std::nullopt);
  SUITE_CHECK_EQ(failed.outcome, CaseOutcome::failed);
  SUITE_CHECK_EQ(failed.message, "the benchmark did not call Bencher::iter");

  TimeLimits limits;
  limits.fail_on_excess = true;
  // The two checks below show that this band's critical time is 2 seconds.
  limits.unit_band = {{0, 0}, {2, 0}};
  const TestCase test{.name = "t"};
  // Exactly 2 s reaches the critical time and is exceeded; 1.999999999 s stays passed.
  SUITE_CHECK_EQ(finished_result(test, {.exec_time = {2, 0}}, "", {}, limits).outcome,
                 CaseOutcome::time_limit_exceeded);
  SUITE_CHECK_EQ(finished_result(test, {.exec_time = {1, 999'999'999}}, "", {}, limits).outcome,
                 CaseOutcome::passed);
}

SUITE_TEST(process_end_message_names_the_signal_or_the_exit_status) {
  // In the Linux wait-status layout, a raw status equal to a signal number means the process was
  // killed by that signal.
  SUITE_CHECK_EQ(process_end_message(SIGSEGV),
                 "the case's process was killed by signal 11 (SIGSEGV)");
  SUITE_CHECK_EQ(process_end_message(SIGKILL),
                 "the case's process was killed by signal 9 (SIGKILL)");
  SUITE_CHECK_EQ(process_end_message(0), "the case's process ended with exit status 0");
  // 3 << 8 puts exit status 3 in the byte that WEXITSTATUS reads.
  SUITE_CHECK_EQ(process_end_message(3 << 8), "the case's process ended with exit status 3");
  SUITE_CHECK_EQ(time_limit_message(5), "the case's process was killed after 5 seconds");
}

}  // namespace
}  // namespace case_verdict
