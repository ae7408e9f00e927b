// What cases print, however real test code prints it, as each report shows
// it, with the cases on one worker process and on two.

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

#include "tests/case_reports.hpp"

namespace suite::testing {
namespace {

// What the real-code fixture prints while it starts and while it exits,
// around the report.
const std::string kStartUpLine = "printed while the program started\n";
const std::string kExitLine = "logger closed\n";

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
  const bool framed = out.starts_with(kStartUpLine) && out.ends_with(kExitLine) &&
                      out.find(kStartUpLine, 1) == std::string::npos &&
                      out.find(kExitLine) == out.size() - kExitLine.size();
  EXPECT_TRUE(framed) << out;
  if (!framed) return out;
  return out.substr(kStartUpLine.size(), out.size() - kStartUpLine.size() - kExitLine.size());
}

TEST(CapturedOutput, RealTestCodeKeepsEachCasesOutputItsOwnInThePrettyReport) {
  const OrphanCollector orphans;
  for (const char* threads : {"1", "2"}) {
    const Outcome outcome = run_real_code(threads, {"--show-output"});
    const std::string report = report_inside(outcome.out);
    const std::vector<std::string> order = pretty_result_order(report);
    // One worker takes the cases in table order.
    if (std::string(threads) == "1") {
      EXPECT_EQ(order, names_of(kRealCodeCases));
    }
    EXPECT_EQ(report, pretty_report(order, kRealCodeCases, 0, true)) << threads << " threads";
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(orphans.survivors(), std::vector<std::string>());
  }
}

TEST(CapturedOutput, RealTestCodeKeepsEachCasesOutputItsOwnInJsonAndJunit) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 is not installed";
  CaseReports passes_without_output = kRealCodeCases;
  for (auto& [name, report] : passes_without_output) report.output.clear();
  for (const char* threads : {"1", "2"}) {
    const Outcome json = run_real_code(threads, {"--show-output", "--format", "json"});
    const auto cases = json_case_reports(report_inside(json.out));
    ASSERT_TRUE(cases.has_value()) << json.out;
    EXPECT_EQ(cases->first, kRealCodeCases) << threads << " threads";
    EXPECT_EQ(cases->second, (RunTotals{.passed = kRealCodeCases.size()}));
    EXPECT_EQ(json.err, "");
    EXPECT_EQ(json.exit_status, 0);

    // A passing case's testcase element has no output.
    const Outcome junit = run_real_code(threads, {"--show-output", "--format", "junit"});
    EXPECT_EQ(junit_case_reports(report_inside(junit.out)), passes_without_output)
        << threads << " threads: " << junit.out;
    EXPECT_EQ(junit.err, "");
    EXPECT_EQ(junit.exit_status, 0);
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

TEST(CapturedOutput, ANonBlockingStandardOutputThatIsReadSlowlyLosesNoLine) {
  CaseReports stress_cases;
  for (int number = 1000; number < 3000; ++number)
    stress_cases["stress::case_" + std::to_string(number)] = {"ok", stress_output(number), ""};
  Invocation invocation;
  invocation.executable = FIXTURE_STRESS;
  invocation.arguments = {"--test-threads", "2", "--show-output"};
  invocation.output = OutputTarget::slow_nonblocking_pipe;
  const Outcome outcome = run_gated(invocation);
  const std::vector<std::string> order = pretty_result_order(outcome.out);
  ASSERT_EQ(order.size(), stress_cases.size());
  const std::string expected = pretty_report(order, stress_cases, 0, true);
  // Over 25,000 lines, each where it belongs.
  EXPECT_GT(std::ranges::count(expected, '\n'), 25'000);
  EXPECT_TRUE(outcome.out == expected);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.exit_status, 0);
}

}  // namespace
}  // namespace suite::testing
