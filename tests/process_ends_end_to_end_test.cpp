// Cases that end the process they run in, and threads that fail where no
// runner can catch them: the case alone fails, or the run tells of it, and
// every report stays complete.

#include <suite/suite.hpp>

#include "test_support/test_files.hpp"
#include "tests/case_reports.hpp"

namespace process_ends_end_to_end {
using namespace suite;
using namespace suite::testing;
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

SUITE_TEST(a_case_whose_process_ends_fails_alone_in_the_pretty_report) {
  const OrphanCollector orphans;
  const CaseReports cases = ending_cases();
  for (const char* threads : {"1", "2"}) {
    const Outcome outcome = run_process_ends(threads, "ends::", {"--show-output"});
    const std::vector<std::string> order = pretty_result_order(outcome.out);
    SUITE_CHECK(order.size() == cases.size(), threads, " threads:\n", outcome.out);
    SUITE_CHECK(outcome.out == pretty_report(order, cases, kFixtureCases - cases.size(), true),
                threads, " threads:\n", outcome.out);
    SUITE_CHECK_EQ(outcome.err, "");
    SUITE_CHECK_EQ(outcome.exit_status, 101);
    SUITE_CHECK_EQ(orphans.survivors(), std::vector<std::string>());
  }
}

SUITE_TEST(a_case_whose_process_ends_fails_alone_in_json_and_junit) {
  required_program("python3");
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
    SUITE_ASSERT(json_cases.has_value(), threads, " threads: not json lines\n", json.out);
    SUITE_CHECK(json_cases->first == cases, threads, " threads: ", json_cases->first);
    SUITE_CHECK_EQ(json_cases->second,
                   (RunTotals{2, cases.size() - 2, 0, kFixtureCases - cases.size()}));
    SUITE_CHECK_EQ(json.exit_status, 101);

    // The document on standard output, and the one of a pretty run in the
    // file that XML_OUTPUT_FILE names.
    const Outcome junit = run_process_ends(threads, "ends::", {"--format", "junit"});
    SUITE_CHECK(junit_case_reports(junit.out) == junit_cases, threads, " threads:\n", junit.out);
    SUITE_CHECK_EQ(junit.exit_status, 101);
    const Outcome pretty =
        run_process_ends(threads, "ends::", {}, {{"XML_OUTPUT_FILE", document_path}});
    SUITE_CHECK_EQ(junit_case_reports(read_file(document_path)), junit_cases);
    SUITE_CHECK_EQ(pretty.exit_status, 101);
  }
}

SUITE_TEST(fail_fast_junit_counts_only_the_reported_cases) {
  required_program("python3");
  // After the first failure no case starts; the document's counts are
  // checked against its elements as it is read.
  const Outcome one = run_process_ends("1", "ends::", {"--fail-fast", "--format", "junit"});
  const CaseReports reported_before_the_failure = {
      {"ends::begins_and_passes", {"ok", "", ""}},
      {"ends::calls_exit_0",
       {"failed", "about to exit\n", "the case's process ended with exit status 0"}}};
  SUITE_CHECK(junit_case_reports(one.out) == reported_before_the_failure, "the document\n",
              one.out);
  SUITE_CHECK_EQ(one.exit_status, 101);

  // On two workers, how many cases the other worker finishes before the
  // failure is seen varies; the counts still match the elements.
  const Outcome two = run_process_ends("2", "ends::", {"--fail-fast", "--format", "junit"});
  const std::optional<CaseReports> reported = junit_case_reports(two.out);
  SUITE_ASSERT(reported.has_value(), "not a document whose counts match:\n", two.out);
  SUITE_CHECK_EQ(reported->at("ends::calls_exit_0"), ending_cases().at("ends::calls_exit_0"));
  SUITE_CHECK_EQ(two.exit_status, 101);
}

SUITE_TEST(a_thread_that_fails_after_its_case_ended_fails_the_run) {
  const OrphanCollector orphans;
  const Outcome outcome = run_process_ends("1", "late::");
  SUITE_CHECK_EQ(
      outcome.out,
      "\nrunning 2 tests\n"
      "test late::fails_after_its_case_ended ... ok\n"
      "test late::runs_while_the_thread_fails ... ok\n"
      "\ntest result: FAILED. 2 passed; 0 failed; 0 ignored; 0 measured; 7 filtered out; "
      "finished in 0.00s\n\n");
  SUITE_CHECK_EQ(outcome.err,
                 "\nthread of case 'late::fails_after_its_case_ended' failed after the case ended\n"
                 "\nthread 'late::fails_after_its_case_ended' ({tid}) failed at "
                 "tests/fixtures/process_ends.cpp:67:19:\nfailed after the case\n" +
                     kBacktraceNote);
  SUITE_CHECK_EQ(outcome.exit_status, 101);
  SUITE_CHECK_EQ(orphans.survivors(), std::vector<std::string>());
}

SUITE_TEST(suite_fatal_in_a_plain_thread_fails_its_case_with_the_report_alone) {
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
    SUITE_CHECK(outcome.out == pretty_report(pretty_result_order(outcome.out), cases,
                                             kFixtureCases - cases.size(), true),
                threads, " threads:\n", outcome.out);
    SUITE_CHECK_EQ(outcome.err, "");
    SUITE_CHECK_EQ(outcome.exit_status, 101);
    SUITE_CHECK_EQ(orphans.survivors(), std::vector<std::string>());
  }
}

// A case that ends the process of the run that runs it in its own.
struct InProcessEnd {
  std::string name;
  std::string printed;
  std::string end;  // of "was running when the process {end}"
};
const InProcessEnd kInProcessEnds[] = {
    {"ends::crashes", "about to crash\n", "received SIGSEGV"},
    {"ends::calls_exit_0", "about to exit\n", "exited"},
};

// Runs the case of `end` alone on two test threads, with `arguments`
// after, and checks that the run ended with it.
void check_the_run_ends_with_the_case(const InProcessEnd& end,
                                      const std::vector<std::string>& arguments,
                                      const std::vector<std::string>& wrapper = {}) {
  Invocation invocation;
  invocation.executable = FIXTURE_PROCESS_ENDS;
  invocation.arguments = {"--test-threads", "2", "--exact", end.name};
  invocation.arguments.insert(invocation.arguments.end(), arguments.begin(), arguments.end());
  invocation.wrapper = wrapper;
  const Outcome outcome = run_gated(invocation);
  SUITE_CHECK_EQ(outcome.out, "\nrunning 1 test\ntest " + end.name + " ... ");
  SUITE_CHECK_EQ(outcome.err, "\ncase '" + end.name + "' was running when the process " + end.end +
                                  "\n" + end.printed);
  SUITE_CHECK_EQ(outcome.exit_status, 101);
}

SUITE_TEST(forced_into_its_process_the_run_ends_with_the_case) {
  for (const InProcessEnd& end : kInProcessEnds)
    check_the_run_ends_with_the_case(end, {"--force-run-in-process"});
}

SUITE_TEST(traced_the_run_ends_with_the_case) {
  // A run under a tracer, here strace following every process, runs its
  // cases in its own process without being asked.
  const std::string strace = required_program("strace");
  for (const InProcessEnd& end : kInProcessEnds)
    check_the_run_ends_with_the_case(end, {}, {strace, "-f", "-o", "/dev/null"});
}

}  // namespace
}  // namespace process_ends_end_to_end
