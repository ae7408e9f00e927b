#include "driver/case_verdict.hpp"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace suite {
namespace {

TEST(FailureRecord, KeepsTheFirstMessageAndWhetherAnyHeldTheText) {
  FailureRecord record;
  EXPECT_FALSE(record.failed());
  EXPECT_TRUE(record.add("first", "needle"));
  EXPECT_FALSE(record.add("second", "needle"));
  EXPECT_TRUE(record.add("a needle here", "needle"));
  EXPECT_FALSE(record.add("another needle", "needle"));
  EXPECT_EQ(record.first_message(), "first");
  EXPECT_TRUE(record.expected_text_seen());
}

TEST(JudgedResult, JudgesByFailuresAndTheMustFailMark) {
  const TestCase plain{.name = "plain"};
  const TestCase must_fail{.name = "must", .must_fail = true};
  const TestCase must_fail_with{.name = "text", .must_fail = true, .expected_text = "q\""};
  FailureRecord none;
  FailureRecord other;
  other.add("other\n", "q\"");
  FailureRecord holding;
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
  for (const Row& row : rows) {
    const CaseResult result = judged_result(row.test_case, {1, 0}, "out", row.failures);
    EXPECT_EQ(result.outcome, row.outcome) << row.test_case.name;
    EXPECT_EQ(result.message, row.message) << row.test_case.name;
    EXPECT_EQ(result.output, "out");
  }
}

TEST(FinishedResult, AddsTheMeasurementAndTheTimeLimitToAPass) {
  const TestCase bench{.name = "b", .kind = CaseKind::benchmark};
  const CaseEnd measured{.measured = true, .figures = {10, 1, std::nullopt}};
  EXPECT_EQ(finished_result(bench, measured, "", {}, std::nullopt).outcome,
            CaseOutcome::measured);
  const CaseEnd unmeasured{.bench_error = "the benchmark did not call Bencher::iter"};
  const CaseResult failed = finished_result(bench, unmeasured, "", {}, std::nullopt);
  EXPECT_EQ(failed.outcome, CaseOutcome::failed);
  EXPECT_EQ(failed.message, "the benchmark did not call Bencher::iter");

  TimeLimits limits;
  limits.fail_on_excess = true;
  limits.unit_band = {{0, 0}, {2, 0}};
  const TestCase test{.name = "t"};
  EXPECT_EQ(finished_result(test, {.exec_time = {2, 0}}, "", {}, limits).outcome,
            CaseOutcome::time_limit_exceeded);
  EXPECT_EQ(finished_result(test, {.exec_time = {1, 999'999'999}}, "", {}, limits).outcome,
            CaseOutcome::passed);
}

TEST(ProcessEndMessage, NamesTheSignalOrTheExitStatus) {
  EXPECT_EQ(process_end_message(SIGSEGV), "the case's process was killed by signal 11 (SIGSEGV)");
  EXPECT_EQ(process_end_message(SIGKILL), "the case's process was killed by signal 9 (SIGKILL)");
  EXPECT_EQ(process_end_message(0), "the case's process ended with exit status 0");
  EXPECT_EQ(process_end_message(3 << 8), "the case's process ended with exit status 3");
  EXPECT_EQ(time_limit_message(5), "the case's process was killed after 5 seconds");
}

}  // namespace
}  // namespace suite
