#include "runtime/case_execution.hpp"

#include <cstdio>
#include <gtest/gtest.h>
#include <iostream>
#include <regex>
#include <stdexcept>
#include <suite/suite.hpp>

#include "driver/case_registry.hpp"
#include "runtime/output_capture.hpp"
#include "runtime/stream_capture.hpp"

namespace execution_fixture {

SUITE_TEST(passes) {}
SUITE_TEST(prints) {
  std::cout << "cout ";
  std::printf("printf ");
  std::cerr << "cerr ";
  std::fputs("fputs ", stderr);
  std::clog << "clog";
}
// The lines of the failures below, as their reports give them.
constexpr unsigned kAssertionLine = __LINE__ + 3;
SUITE_TEST(fails) {
  std::cout << "before\n";
  SUITE_ASSERT(1 + 1 == 3);
  std::cout << "never";
}
constexpr unsigned kThrowsLine = __LINE__ + 1;
SUITE_TEST(throws) { throw std::out_of_range("too far"); }
SUITE_TEST(throws_an_int) { throw 7; }
constexpr unsigned kSwallowedLine = __LINE__ + 3;
SUITE_TEST(swallows_its_failure) {
  try {
    suite::fatal("swallowed");
  } catch (...) {
  }
}
SUITE_TEST(fails_in_a_started_thread) {
  suite::start_thread([] {
    std::cout << "from the thread\n";
    suite::fatal("in the thread");
  }).join();
}
SUITE_TEST(must_fail, SUITE_MUST_FAIL) { suite::fatal("expected"); }
SUITE_TEST(must_fail_returns, SUITE_MUST_FAIL) {}
SUITE_TEST(must_fail_text, SUITE_MUST_FAIL("needle")) { suite::fatal("hay needle hay"); }
SUITE_TEST(must_fail_other_text, SUITE_MUST_FAIL("needle \"q\"")) { suite::fatal("hay\n"); }
SUITE_BENCH(bench, suite::Bencher& bencher) {
  int calls = 0;
  bencher.iter([&] { return ++calls; });
  SUITE_ASSERT_EQ(calls, 1);
}
SUITE_BENCH(takes_some_time, suite::Bencher& bencher) {
  bencher.iter([] {
    for (int i = 0; i < 100; ++i) suite::black_box(i);
  });
  bencher.bytes = 64;  // read when the body has returned
}
SUITE_BENCH(fails_in_its_closure, suite::Bencher& bencher) {
  bencher.iter([] { suite::fatal("closure failed"); });
}
SUITE_BENCH(never_iterates, suite::Bencher&) {}

}  // namespace execution_fixture

namespace suite {
namespace {

const CaseTable& fixture_table() {
  static const CaseTable table(registered_definitions());
  return table;
}

const TestCase& fixture(std::string_view name) {
  for (const TestCase& test_case : fixture_table().cases()) {
    if (test_case.name == name) return test_case;
  }
  throw std::logic_error("no fixture case " + std::string(name));
}

// Runs the fixture case `name` with its output captured.
CaseResult run_captured(std::string_view name) {
  register_thread_start_hook();
  const TestCase& test_case = fixture("execution_fixture::" + std::string(name));
  const StreamRouting routing;
  return execute_case(test_case, ExecutionSettings{});
}

// `report` with the thread id written as {tid}.
std::string without_thread_id(const std::string& report) {
  return std::regex_replace(report, std::regex(R"(' \([0-9]+\) failed)"), "' ({tid}) failed");
}

TEST(CaseExecution, PassingCasesKeepWhatTheyWroteInOrder) {
  const CaseResult passed = run_captured("passes");
  EXPECT_EQ(passed.outcome, CaseOutcome::passed);
  EXPECT_EQ(passed.output, "");
  EXPECT_TRUE(passed.exec_time.has_value());

  const CaseResult printed = run_captured("prints");
  EXPECT_EQ(printed.outcome, CaseOutcome::passed);
  EXPECT_EQ(printed.output, "cout printf cerr fputs clog");
  EXPECT_EQ(printed.message, "");
}

TEST(CaseExecution, FailuresAreReportedInTheCapturedOutput) {
  const CaseResult failed = run_captured("fails");
  EXPECT_EQ(failed.outcome, CaseOutcome::failed);
  EXPECT_EQ(failed.message, "");
  EXPECT_TRUE(std::regex_match(
      failed.output,
      std::regex("before\n\nthread 'execution_fixture::fails' \\([0-9]+\\) failed at "
                 "runtime/case_execution_test.cpp:" + std::to_string(execution_fixture::kAssertionLine) +
                 ":3:\nassertion failed: 1 \\+ 1 == 3\n"
                 "(note: run with SUITE_BACKTRACE=1 to display a backtrace\n)?")))
      << failed.output;
}

TEST(CaseExecution, UncaughtExceptionsFailAtTheCasesOwnPosition) {
  struct Case {
    std::string_view name;
    std::string report;
  };
  const std::string file = "failed at runtime/case_execution_test.cpp:";
  const Case cases[] = {
      {"throws", file + std::to_string(execution_fixture::kThrowsLine) +
                     ":1:\nuncaught exception std::out_of_range: too far\n"},
      {"throws_an_int", file + std::to_string(execution_fixture::kThrowsLine + 1) + ":1:\nuncaught exception int\n"},
      {"swallows_its_failure", file + std::to_string(execution_fixture::kSwallowedLine) + ":17:\nswallowed\n"},
  };
  for (const Case& c : cases) {
    const CaseResult result = run_captured(c.name);
    EXPECT_EQ(result.outcome, CaseOutcome::failed) << c.name;
    EXPECT_NE(result.output.find(c.report), std::string::npos) << result.output;
  }
}

TEST(CaseExecution, AStartedThreadSharesTheCaptureAndFailsTheCase) {
  const CaseResult result = run_captured("fails_in_a_started_thread");
  EXPECT_EQ(result.outcome, CaseOutcome::failed);
  EXPECT_TRUE(result.output.starts_with(
      "from the thread\n\nthread 'execution_fixture::fails_in_a_started_thread' ("))
      << result.output;
  EXPECT_NE(result.output.find(":\nin the thread\n"), std::string::npos);
}

TEST(CaseExecution, MustFailCasesPassExactlyWhenTheyFailAsExpected) {
  struct Case {
    std::string_view name;
    CaseOutcome outcome;
    std::string_view message;
  };
  const Case cases[] = {
      {"must_fail", CaseOutcome::passed, ""},
      {"must_fail_returns", CaseOutcome::failed, "test did not fail as expected"},
      {"must_fail_text", CaseOutcome::passed, ""},
      {"must_fail_other_text", CaseOutcome::failed,
       "failure message did not contain the expected text\n"
       "  failure message: \"hay\\n\"\n"
       "    expected text: \"needle \\\"q\\\"\""},
  };
  for (const Case& c : cases) {
    const CaseResult result = run_captured(c.name);
    EXPECT_EQ(result.outcome, c.outcome) << c.name;
    EXPECT_EQ(result.message, c.message) << c.name;
  }
  EXPECT_EQ(run_captured("must_fail_returns").output, "");
}

TEST(CaseExecution, ABenchmarkRunAsATestRunsItsClosureOnce) {
  // A run that does not measure benchmarks hands them over as tests.
  TestCase as_test = fixture("execution_fixture::bench");
  as_test.kind = CaseKind::test;
  const StreamRouting routing;
  const CaseResult result = execute_case(as_test, ExecutionSettings{});
  EXPECT_EQ(result.outcome, CaseOutcome::passed) << result.output;
}

TEST(CaseExecution, ABenchmarkIsMeasuredOrFailsAsATestDoes) {
  const StreamRouting routing;
  const ExecutionSettings settings{.bench_time_limit = {0, 1'000'000}};
  const auto measure = [&](std::string_view name) {
    return execute_case(fixture("execution_fixture::" + std::string(name)), settings);
  };

  const CaseResult measured = measure("takes_some_time");
  EXPECT_EQ(measured.outcome, CaseOutcome::measured) << measured.output;
  EXPECT_GT(measured.bench.median, 0u);
  EXPECT_TRUE(measured.bench.megabytes_per_second.has_value());
  EXPECT_TRUE(measured.exec_time.has_value());

  const CaseResult failed = measure("fails_in_its_closure");
  EXPECT_EQ(failed.outcome, CaseOutcome::failed);
  EXPECT_NE(failed.output.find(":\nclosure failed\n"), std::string::npos) << failed.output;

  const CaseResult empty = measure("never_iterates");
  EXPECT_EQ(empty.outcome, CaseOutcome::failed);
  EXPECT_EQ(empty.message, "the benchmark did not call Bencher::iter");
}

TEST(CaseExecution, EnsureTimeFailsAPassingCaseAtItsCriticalTime) {
  TimeLimits limits;
  limits.fail_on_excess = true;
  limits.unit_band = {.warn_after = {}, .critical_after = {}};
  const StreamRouting routing;
  const CaseResult result = execute_case(fixture("execution_fixture::passes"),
                                         ExecutionSettings{.time_limits = limits});
  EXPECT_EQ(result.outcome, CaseOutcome::time_limit_exceeded);
  const CaseResult failed = execute_case(fixture("execution_fixture::fails"),
                                         ExecutionSettings{.time_limits = limits});
  EXPECT_EQ(failed.outcome, CaseOutcome::failed);
}

TEST(CaseExecution, WithoutCaptureFailureReportsGoToStandardError) {
  ::testing::internal::CaptureStderr();
  const CaseResult result = execute_case(fixture("execution_fixture::fails"),
                                         ExecutionSettings{.capture = false});
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(result.outcome, CaseOutcome::failed);
  EXPECT_EQ(result.output, "");
  EXPECT_NE(without_thread_id(written).find(
                "thread 'execution_fixture::fails' ({tid}) failed at "
                "runtime/case_execution_test.cpp:" + std::to_string(execution_fixture::kAssertionLine) +
                ":3:\nassertion failed: 1 + 1 == 3\n"),
            std::string::npos)
      << written;
}

}  // namespace
}  // namespace suite
