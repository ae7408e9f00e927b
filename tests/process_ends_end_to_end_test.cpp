// Cases that end the process they run in, and threads that fail where no
// runner can catch them: the case alone fails, or the run tells of it, and
// every report stays complete.

#include <gtest/gtest.h>
#include <unistd.h>

#include "test_support/test_files.hpp"
#include "tests/case_reports.hpp"

namespace suite::testing {
namespace {

constexpr std::size_t kFixtureCases = 9;
const std::string kBacktraceNote = "note: run with SUITE_BACKTRACE=1 to display a backtrace\n";

// The cases of the fixture's `ends` namespace as they end.
CaseReports ending_cases() {
  CaseReports cases = {
      {"ends::begins_and_passes", {"ok", "the first case\n", ""}},
      {"ends::calls_exit_0",
       {"failed", "about to exit\n", "the case's process ended with exit status 0"}},
      {"ends::crashes",
       {"failed", "about to crash\n", "the case's process was killed by signal 11 (SIGSEGV)"}},
      {"ends::passes_after_the_others", {"ok", "the last case\n", ""}},
  };
#ifndef __SANITIZE_THREAD__
  // ThreadSanitizer's own signal handling needs the stack that is gone.
  cases["ends::overflows_a_started_threads_stack"] = {
      "failed", "starting a thread that overflows its stack\n",
      "the case's process was killed by signal 11 (SIGSEGV)"};
#endif
  return cases;
}

// Runs the fixture's cases whose names hold `filter`, on `threads` workers;
// under ThreadSanitizer without the stack overflow.
Outcome run_process_ends(const std::string& threads, const std::string& filter,
                         std::vector<std::string> arguments = {},
                         std::vector<std::pair<std::string, std::string>> environment = {}) {
  Invocation invocation;
  invocation.executable = FIXTURE_PROCESS_ENDS;
  invocation.arguments = {"--test-threads", threads, filter};
#ifdef __SANITIZE_THREAD__
  invocation.arguments.insert(invocation.arguments.end(), {"--skip", "overflows"});
#endif
  invocation.arguments.insert(invocation.arguments.end(), arguments.begin(), arguments.end());
  invocation.environment = std::move(environment);
  return run_gated(invocation);
}

bool python_is_missing() { return std::system("command -v python3 >/dev/null 2>&1") != 0; }

TEST(ProcessEnds, ACaseWhoseProcessEndsFailsAloneInThePrettyReport) {
  const OrphanCollector orphans;
  const CaseReports cases = ending_cases();
  for (const char* threads : {"1", "2"}) {
    const Outcome outcome = run_process_ends(threads, "ends::", {"--show-output"});
    const std::vector<std::string> order = pretty_result_order(outcome.out);
    EXPECT_EQ(order.size(), cases.size()) << outcome.out;
    EXPECT_EQ(outcome.out, pretty_report(order, cases, kFixtureCases - cases.size(), true))
        << threads << " threads";
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exit_status, 101);
    EXPECT_EQ(orphans.survivors(), std::vector<std::string>());
  }
}

TEST(ProcessEnds, ACaseWhoseProcessEndsFailsAloneInJsonAndJunit) {
  if (python_is_missing()) GTEST_SKIP() << "python3 is not installed";
  const CaseReports cases = ending_cases();
  CaseReports junit_cases = cases;
  for (auto& [name, report] : junit_cases) {
    if (report.outcome == "ok") report.output.clear();
  }
  const TemporaryDirectory directory;
  const std::string document_path = directory.path("junit.xml");
  for (const char* threads : {"1", "2"}) {
    const Outcome json = run_process_ends(threads, "ends::", {"--show-output", "--format", "json"});
    const auto json_cases = json_case_reports(json.out);
    ASSERT_TRUE(json_cases.has_value()) << json.out;
    EXPECT_EQ(json_cases->first, cases) << threads << " threads";
    EXPECT_EQ(json_cases->second, (RunTotals{2, cases.size() - 2, 0, kFixtureCases - cases.size()}));
    EXPECT_EQ(json.exit_status, 101);

    // The document on standard output, and the one of a pretty run in the
    // file that XML_OUTPUT_FILE names.
    const Outcome junit = run_process_ends(threads, "ends::", {"--format", "junit"});
    EXPECT_EQ(junit_case_reports(junit.out), junit_cases) << junit.out;
    EXPECT_EQ(junit.exit_status, 101);
    const Outcome pretty =
        run_process_ends(threads, "ends::", {}, {{"XML_OUTPUT_FILE", document_path}});
    EXPECT_EQ(junit_case_reports(read_file(document_path)), junit_cases);
    EXPECT_EQ(pretty.exit_status, 101);
  }
}

TEST(ProcessEnds, FailFastJunitCountsOnlyTheReportedCases) {
  if (python_is_missing()) GTEST_SKIP() << "python3 is not installed";
  // After the first failure no case starts; the document's counts are
  // checked against its elements as it is read.
  const Outcome one = run_process_ends("1", "ends::", {"--fail-fast", "--format", "junit"});
  EXPECT_EQ(junit_case_reports(one.out),
            (CaseReports{{"ends::begins_and_passes", {"ok", "", ""}},
                         {"ends::calls_exit_0",
                          {"failed", "about to exit\n",
                           "the case's process ended with exit status 0"}}}))
      << one.out;
  EXPECT_EQ(one.exit_status, 101);

  // On two workers, how many cases the other worker finishes before the
  // failure is seen varies; the counts still match the elements.
  const Outcome two = run_process_ends("2", "ends::", {"--fail-fast", "--format", "junit"});
  const std::optional<CaseReports> reported = junit_case_reports(two.out);
  ASSERT_TRUE(reported.has_value()) << two.out;
  EXPECT_EQ(reported->at("ends::calls_exit_0"), ending_cases().at("ends::calls_exit_0"));
  EXPECT_EQ(two.exit_status, 101);
}

TEST(ProcessEnds, AThreadThatFailsAfterItsCaseEndedFailsTheRun) {
  const OrphanCollector orphans;
  const Outcome outcome = run_process_ends("1", "late::");
  EXPECT_EQ(outcome.out,
            "\nrunning 2 tests\n"
            "test late::fails_after_its_case_ended ... ok\n"
            "test late::runs_while_the_thread_fails ... ok\n"
            "\ntest result: FAILED. 2 passed; 0 failed; 0 ignored; 0 measured; 7 filtered out; "
            "finished in 0.00s\n\n");
  EXPECT_EQ(outcome.err,
            "\nthread of case 'late::fails_after_its_case_ended' failed after the case ended\n"
            "\nthread 'late::fails_after_its_case_ended' ({tid}) failed at "
            "tests/fixtures/process_ends.cpp:67:19:\nfailed after the case\n" +
                kBacktraceNote);
  EXPECT_EQ(outcome.exit_status, 101);
  EXPECT_EQ(orphans.survivors(), std::vector<std::string>());
}

TEST(ProcessEnds, SuiteFatalInAPlainThreadFailsItsCaseWithTheReportAlone) {
  const OrphanCollector orphans;
  const CaseReports cases = {
      {"plain_thread::fails_in_a_plain_thread",
       {"failed",
        "starting a plain thread\n"
        "\nthread 'plain_thread::fails_in_a_plain_thread' ({tid}) failed at "
        "tests/fixtures/process_ends.cpp:86:32:\nfailed in a plain thread\n" +
            kBacktraceNote,
        ""}},
      {"plain_thread::passes_in_the_next_worker", {"ok", "a case after the failure\n", ""}},
  };
  for (const char* threads : {"1", "2"}) {
    const Outcome outcome = run_process_ends(threads, "plain_thread::", {"--show-output"});
    EXPECT_EQ(outcome.out, pretty_report(pretty_result_order(outcome.out), cases,
                                         kFixtureCases - cases.size(), true))
        << threads << " threads";
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exit_status, 101);
    EXPECT_EQ(orphans.survivors(), std::vector<std::string>());
  }
}

TEST(ProcessEnds, TracedOrForcedIntoItsProcessTheRunEndsWithTheCase) {
  struct Case {
    std::string name;
    std::string printed;
    std::string end;  // of "was running when the process {end}"
  };
  const Case cases[] = {
      {"ends::crashes", "about to crash\n", "received SIGSEGV"},
      {"ends::calls_exit_0", "about to exit\n", "exited"},
  };
  const bool can_trace = access("/usr/bin/strace", X_OK) == 0;
  for (const Case& c : cases) {
    Invocation forced;
    forced.executable = FIXTURE_PROCESS_ENDS;
    forced.arguments = {"--test-threads", "2", "--exact", c.name, "--force-run-in-process"};
    // A run under a tracer, here strace following every process, runs its
    // cases in its own process without being asked.
    Invocation traced = forced;
    traced.arguments.pop_back();
    traced.wrapper = {"/usr/bin/strace", "-f", "-o", "/dev/null"};
    for (const Invocation* invocation : {&forced, &traced}) {
      if (!invocation->wrapper.empty() && !can_trace) continue;
      const Outcome outcome = run_gated(*invocation);
      EXPECT_EQ(outcome.out, "\nrunning 1 test\ntest " + c.name + " ... ");
      EXPECT_EQ(outcome.err,
                "\ncase '" + c.name + "' was running when the process " + c.end + "\n" + c.printed);
      EXPECT_EQ(outcome.exit_status, 101);
    }
  }
  if (!can_trace) GTEST_SKIP() << "strace is not installed; only forced runs were checked";
}

}  // namespace
}  // namespace suite::testing
