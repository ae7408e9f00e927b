// The assertions and checks as a user sees them fail: every form's message
// in the report formats, cases that fail more than once, and checks and
// death tests in files compiled without exceptions.

#include <regex>

#include <suite/suite.hpp>

#include "test_support/test_files.hpp"
#include "tests/suite_process.hpp"

namespace checks_end_to_end {
using namespace suite;
using namespace suite::testing;
namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

// Expected reports for the checks fixture; each file name is appended directly.
const std::string kExpected = SUITE_SOURCE_DIR "/tests/expected/checks/";

// `text` with the thread ids of its failure reports written as {tid}, and
// the run's json time as {t}.
std::string normalized(std::string text) {
  // Only the pretty failure header and the JSON exec_time vary in this file's runs, so these two
  // patterns suffice; static, so they are compiled once.
  static const std::pair<std::regex, const char*> kVarying[] = {
      {std::regex(R"(' \([0-9]+\) failed at)"), "' ({tid}) failed at"},
      {std::regex(R"("exec_time": [0-9.e+-]+)"), "\"exec_time\": {t}"},
  };
  for (const auto& [pattern, replacement] : kVarying)
    text = std::regex_replace(text, pattern, replacement);
  return text;
}

// Runs `fixture` with `arguments` on one test thread, the experimental gate
// open and nothing else in the environment but `environment`.
Outcome run_fixture(const std::string& fixture, const std::vector<std::string>& arguments,
                    Environment environment = {}) {
  Invocation invocation;
  invocation.executable = fixture;
  // The fixed options come first and the caller's follow; one thread keeps the result order that
  // the expected files rely on.
  invocation.arguments = {"-Zunstable-options", "--test-threads", "1"};
  invocation.arguments.insert(invocation.arguments.end(), arguments.begin(), arguments.end());
  invocation.environment = std::move(environment);
  // SUITE_BOOTSTRAP=1 is added after the caller's pairs, so every run carries it.
  invocation.environment.emplace_back("SUITE_BOOTSTRAP", "1");
  Outcome outcome = run(invocation);
  // Both streams are normalized, so a failure report written to standard error is compared with
  // {tid} too.
  outcome.out = normalized(std::move(outcome.out));
  outcome.err = normalized(std::move(outcome.err));
  return outcome;
}

SUITE_TEST(every_form_fails_with_its_message_in_every_format) {
  // Pretty and JSON only; each run is compared whole with its expected file.
  const std::pair<std::vector<std::string>, std::string> formats[] = {
      {{}, "run.txt"},
      {{"--format", "json"}, "run.jsonl"},
  };
  for (const auto& [arguments, expected] : formats) {
    const Outcome outcome = run_fixture(FIXTURE_CHECKS, arguments);
    SUITE_CHECK(outcome.out == read_file(kExpected + expected), "not ", expected, ":\n",
                outcome.out);
    SUITE_CHECK_EQ(outcome.err, "");
    // Captured failure reports go to standard output, so standard error stays empty while the
    // fixture's failures make the status 101.
    SUITE_CHECK_EQ(outcome.exit_status, 101);
  }
}

SUITE_TEST(a_json_reader_finds_each_message_in_its_cases_output) {
  required_program("python3");
  const Outcome json = run_fixture(FIXTURE_CHECKS, {"--format", "json"});
  // The script turns any {t} back into 0 before parsing. Keyed by name, the 29 ok or failed cases
  // are looked up: a failed check lets its case go on, so "went on" follows the message; near
  // reports both NaN operands and the tolerance; the C-string case reports two failures and tells
  // a null pointer from an empty string; a must-fail message quotes the first failure, and
  // must_fail_with_the_text_second passes on its second.
  const std::string json_script =
      "import json, sys\n"
      "events = [json.loads(line.replace(\"{t}\", \"0\")) for line in sys.stdin]\n"
      "results = {e[\"name\"]: e for e in events\n"
      "           if e[\"type\"] == \"test\" and e[\"event\"] in (\"ok\", \"failed\")}\n"
      "assert len(results) == 29, len(results)\n"
      "out = results[\"checks::check::condition_and_pieces\"][\"stdout\"]\n"
      "assert out.endswith(\":\\ntext string view array nullptr \\u0027c\\u0027 -1.5 true\\n\"\n"
      "                    \"went on\\n\"), out\n"
      "out = results[\"checks::check::near\"][\"stdout\"]\n"
      "assert \"\\n     left: nan\\n    right: nan\\ntolerance: 1\\n\" in out, out\n"
      "out = results[\"checks::c_strings\"][\"stdout\"]\n"
      "assert out.count(\"failed at\") == 2, out\n"
      "assert \"  left: nullptr\\n right: \\\"\\\"\\n\" in out, out\n"
      "message = results[\"checks::must_fail_without_the_text\"][\"message\"]\n"
      "assert \"failure message: \\\"the first failure\\\"\" in message, message\n"
      "assert results[\"checks::must_fail_with_the_text_second\"][\"event\"] == \"ok\"\n";
  SUITE_CHECK(python_accepts(json_script, json.out), "python3 refused\n", json.out);
}

SUITE_TEST(each_failure_writes_its_report_and_the_case_fails_once) {
  // --exact on one case, so 28 of the 29 are filtered out.
  const Outcome outcome =
      run_fixture(FIXTURE_CHECKS, {"--exact", "checks::two_checks_then_an_assertion"});
  // All three failures are reported in the order they happened, with the case's own output between
  // them where it wrote any, yet the case counts as one failure. The backtrace note follows only
  // the first report.
  SUITE_CHECK_EQ(
      outcome.out,
      "\nrunning 1 test\n"
      "test checks::two_checks_then_an_assertion ... FAILED\n"
      "\nfailures:\n\n"
      "---- checks::two_checks_then_an_assertion stdout ----\n"
      "before\n"
      "\nthread 'checks::two_checks_then_an_assertion' ({tid}) failed at "
      "tests/fixtures/checks.cpp:148:3:\n"
      "assertion `left == right` failed\n  left: 1\n right: 2\n"
      "note: run with SUITE_BACKTRACE=1 to display a backtrace\n"
      "\nthread 'checks::two_checks_then_an_assertion' ({tid}) failed at "
      "tests/fixtures/checks.cpp:149:3:\n"
      "the second failure\n"
      "between\n"
      "\nthread 'checks::two_checks_then_an_assertion' ({tid}) failed at "
      "tests/fixtures/checks.cpp:151:3:\n"
      "the third failure\n"
      "\n\nfailures:\n    checks::two_checks_then_an_assertion\n"
      "\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 28 filtered out; "
      "finished in 0.00s\n\n");
  SUITE_CHECK_EQ(outcome.exit_status, 101);
}

SUITE_TEST(a_case_in_a_child_process_is_judged_by_all_its_failures) {
  // With SUITE_ISOLATE=1 and the filter must_fail, a case is judged by every failure it reported:
  // expected text found in the second failure passes, and text found in none fails with a note
  // quoting the first failure.
  const Outcome outcome = run_fixture(FIXTURE_CHECKS, {"must_fail"}, {{"SUITE_ISOLATE", "1"}});
  for (const char* part : {"test checks::must_fail_by_a_check ... ok\n",
                           "test checks::must_fail_with_the_text_second ... ok\n",
                           "test checks::must_fail_without_the_text ... FAILED\n",
                           "note: failure message did not contain the expected text\n"
                           "  failure message: \"the first failure\"\n"}) {
    SUITE_CHECK(outcome.out.find(part) != std::string::npos, part, "\nin:\n", outcome.out);
  }
}

// What a run of the fixture without exceptions shows: the case lines and
// the reports and notes of the failures.
const char* const kWithoutExceptions[] = {
    "test checks_no_exceptions::checks_go_on ... FAILED\n",
    "test checks_no_exceptions::must_fail_by_a_check ... ok\n",
    "test checks_no_exceptions::must_fail_by_abort ... ok\n",
    "test checks_no_exceptions::must_fail_by_abort_but_crashes ... FAILED\n",
    "test checks_no_exceptions::must_fail_by_exit ... ok\n",
    "test checks_no_exceptions::must_fail_by_a_check_then_crashes ... ok\n",
    "failed at tests/fixtures/checks_no_exceptions.cpp:14:3:\n"
    "assertion `left == right` failed\n  left: 1\n right: 2\n",
    "went on\n\nthread 'checks_no_exceptions::checks_go_on' ({tid}) failed at "
    "tests/fixtures/checks_no_exceptions.cpp:16:3:\nthe second failure\n",
    "note: failure message did not contain the expected text\n"
    "  failure message: \"the case's process was killed by signal 11 (SIGSEGV)\"\n"
    "    expected text: \"SIGABRT\"\n",
};

SUITE_TEST(checks_need_no_unwinding_and_the_end_of_a_cases_process_is_a_failure) {
  // The whole fixture runs. must_fail_by_abort_but_crashes fails because its process ended by
  // SIGSEGV where SIGABRT was expected, while must_fail_by_a_check_then_crashes passes, its check
  // having failed first.
  const Outcome outcome = run_fixture(FIXTURE_CHECKS_NO_EXCEPTIONS, {});
  for (const char* part : kWithoutExceptions) {
    SUITE_CHECK(outcome.out.find(part) != std::string::npos, part, "\nin:\n", outcome.out);
  }
  SUITE_CHECK_EQ(outcome.exit_status, 101);

  // In the process, a check goes on as well.
  const Outcome in_process = run_fixture(
      FIXTURE_CHECKS_NO_EXCEPTIONS,
      {"--force-run-in-process", "--exact", "checks_no_exceptions::checks_go_on",
       "checks_no_exceptions::must_fail_by_a_check"});
  // Entries 0, 1, 6 and 7 of kWithoutExceptions are the two selected cases' result lines and the
  // reports of checks_go_on, so reordering that array changes this check.
  for (const char* part : {kWithoutExceptions[0], kWithoutExceptions[1], kWithoutExceptions[6],
                           kWithoutExceptions[7]}) {
    SUITE_CHECK(in_process.out.find(part) != std::string::npos, part, "\nin:\n", in_process.out);
  }
  // checks_go_on still fails, so the in-process run ends with 101 as well.
  SUITE_CHECK_EQ(in_process.exit_status, 101);
}

}  // namespace
}  // namespace checks_end_to_end
