// What cases print, however real test code prints it, as each report shows
// it, with the cases on one worker process and on two.

#include <algorithm>
#include <string>

#include <suite/suite.hpp>

#include "tests/case_reports.hpp"

namespace captured_output_end_to_end {
using namespace suite::testing;
namespace {

// What the real-code fixture prints while it starts and while it exits,
// around the report.
const std::string kStartUpLine = "printed while the program started\n";
const std::string kExitLine = "logger closed\n";

// Every real-code case passes with its own output and no message; names_of yields these names in
// the container's iteration order, which the one-worker run must follow.
const CaseReports kRealCodeCases = {
    {"output::checks_what_it_prints_through_a_pipe",
     {"ok", "before the check\nafter the check\n", ""}},
    {"output::freopens_stdout_to_a_file", {"ok", "before freopen\nafter freopen, on stderr\n", ""}},
    // The buffered line reaches the descriptor when the case ends.
    {"output::gives_stdout_a_full_buffer",
     {"ok", "written at once\nkept in the buffer until the case ends\n", ""}},
    {"output::logs_through_a_kept_stream_buffer", {"ok", "logged from a case\n", ""}},
    {"output::prints_from_a_plain_thread", {"ok", "from a plain thread\nafter joining it\n", ""}},
    {"output::runs_a_program_that_prints",
     {"ok", "to stdout from a shell\nto stderr from a shell\n", ""}},
    {"output::silences_descriptors_1_and_2", {"ok", "before silencing\n", ""}},
    {"output::unsyncs_iostreams", {"ok", "through an unsynced std::cout\n", ""}},
    {"output::writes_cout_lines_after_the_unsync",
     {"ok", "std::cout line 1\nstd::cout line 2\nstd::cout line 3\n", ""}},
    {"output::writes_to_descriptors_1_and_2",
     {"ok", "to descriptor 1\nto descriptor 2\nto descriptor 1 again\n", ""}},
};

std::vector<std::string> names_of(const CaseReports& reports) {
  std::vector<std::string> names;
  for (const auto& [name, report] : reports) names.push_back(name);
  return names;
}

// --test-threads goes before the caller's arguments; run_gated adds the experimental gate and the
// bootstrap variable.
Outcome run_real_code(const char* threads, std::vector<std::string> arguments) {
  Invocation invocation;
  invocation.executable = FIXTURE_REAL_CODE;
  invocation.arguments = {"--test-threads", threads};
  invocation.arguments.insert(invocation.arguments.end(), arguments.begin(), arguments.end());
  return run_gated(invocation);
}

// The report between the fixture's start-up line and its exit line, each
// of which must be there exactly once.
std::string report_inside(const std::string& out) {
  // Framed means the start-up line begins the output and occurs nowhere after, and the exit line
  // ends it and occurs nowhere before.
  const bool framed = out.starts_with(kStartUpLine) && out.ends_with(kExitLine) &&
                      out.find(kStartUpLine, 1) == std::string::npos &&
                      out.find(kExitLine) == out.size() - kExitLine.size();
  SUITE_CHECK(framed, "not framed by the start-up and exit lines:\n", out);
  // An unframed output is returned whole, so the checks that follow see it unchanged.
  if (!framed) return out;
  return out.substr(kStartUpLine.size(), out.size() - kStartUpLine.size() - kExitLine.size());
}

SUITE_TEST(real_test_code_keeps_each_cases_output_its_own_in_the_pretty_report) {
  const OrphanCollector orphans;
  for (const char* threads : {"1", "2"}) {
    const Outcome outcome = run_real_code(threads, {"--show-output"});
    const std::string report = report_inside(outcome.out);
    // With two workers the order can vary, so the expected report is built in the order the run
    // printed.
    const std::vector<std::string> order = pretty_result_order(report);
    // One worker takes the cases in table order.
    if (std::string(threads) == "1") {
      SUITE_CHECK_EQ(order, names_of(kRealCodeCases));
    }
    // show_output true matches --show-output and brings in the successes block; nothing is
    // filtered out.
    SUITE_CHECK(report == pretty_report(order, kRealCodeCases, 0, true), threads, " threads:\n",
                report);
    SUITE_CHECK_EQ(outcome.err, "");
    SUITE_CHECK_EQ(outcome.exit_status, 0);
    SUITE_CHECK_EQ(orphans.survivors(), std::vector<std::string>());
  }
}

SUITE_TEST(real_test_code_keeps_each_cases_output_its_own_in_json_and_junit) {
  required_program("python3");
  // JUnit gives passing cases no output, so its expectation is the same table with every output
  // cleared.
  CaseReports passes_without_output = kRealCodeCases;
  for (auto& [name, report] : passes_without_output) report.output.clear();
  for (const char* threads : {"1", "2"}) {
    const Outcome json = run_real_code(threads, {"--show-output", "--format", "json"});
    const auto cases = json_case_reports(report_inside(json.out));
    SUITE_ASSERT(cases.has_value(), threads, " threads: not json lines\n", json.out);
    SUITE_CHECK(cases->first == kRealCodeCases, threads, " threads: ", cases->first);
    // The totals must show every case passed and nothing failed, ignored or filtered out.
    SUITE_CHECK_EQ(cases->second, (RunTotals{.passed = kRealCodeCases.size()}));
    SUITE_CHECK_EQ(json.err, "");
    SUITE_CHECK_EQ(json.exit_status, 0);

    // A passing case's testcase element has no output.
    const Outcome junit = run_real_code(threads, {"--show-output", "--format", "junit"});
    SUITE_CHECK(junit_case_reports(report_inside(junit.out)) == passes_without_output, threads,
                " threads:\n", junit.out);
    SUITE_CHECK_EQ(junit.err, "");
    SUITE_CHECK_EQ(junit.exit_status, 0);
  }
}

// What the stress fixture's case numbered `number` prints.
std::string stress_output(int number) {
  std::string text;
  for (int line = 0; line < 5; ++line) {
    const std::string prefix = "case " + std::to_string(number);
    text += prefix + " line " + std::to_string(line) + "\n";
    text += prefix + " printf " + std::to_string(line) + "\n";
  }
  return text;
}

SUITE_TEST(a_non_blocking_standard_output_that_is_read_slowly_loses_no_line) {
  // Two thousand cases, numbered 1000 to 2999, each printing ten lines, written to a non-blocking
  // standard output that is read slowly.
  CaseReports stress_cases;
  for (int number = 1000; number < 3000; ++number)
    stress_cases["stress::case_" + std::to_string(number)] = {"ok", stress_output(number), ""};
  Invocation invocation;
  invocation.executable = FIXTURE_STRESS;
  invocation.arguments = {"--test-threads", "2", "--show-output"};
  invocation.output = OutputTarget::slow_nonblocking_pipe;
  const Outcome outcome = run_gated(invocation);
  const std::vector<std::string> order = pretty_result_order(outcome.out);
  // An assertion rather than a check: every case must have its result line before the whole report
  // is compared.
  SUITE_ASSERT_EQ(order.size(), stress_cases.size());
  const std::string expected = pretty_report(order, stress_cases, 0, true);
  // Over 25,000 lines, each where it belongs.
  SUITE_CHECK_GT(std::ranges::count(expected, '\n'), 25'000);
  SUITE_CHECK(outcome.out == expected);
  SUITE_CHECK_EQ(outcome.err, "");
  SUITE_CHECK_EQ(outcome.exit_status, 0);
}

}  // namespace
}  // namespace captured_output_end_to_end
