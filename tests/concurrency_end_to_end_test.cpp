// Cases on several threads, in child processes and through crashes, as a
// user of a test executable sees them.

#include <map>
#include <regex>
#include <sstream>
#include <tuple>

#include <suite/suite.hpp>

#include "tests/suite_process.hpp"

namespace concurrency_end_to_end {
using namespace suite::testing;
namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs the fixture `executable` with the experimental gate open.
Outcome run_fixture(const std::string& executable, std::vector<std::string> arguments,
                    Environment environment = {}) {
  // The gate option goes first so that the caller's options follow it, and SUITE_BOOTSTRAP=1 is
  // appended after the caller's environment so that the gate is accepted.
  Invocation invocation;
  invocation.executable = executable;
  invocation.arguments = {"-Zunstable-options"};
  invocation.arguments.insert(invocation.arguments.end(), arguments.begin(), arguments.end());
  invocation.environment = std::move(environment);
  invocation.environment.emplace_back("SUITE_BOOTSTRAP", "1");
  Outcome outcome = run(invocation);
  // Thread ids change from run to run. Both streams are rewritten so expectations can contain a
  // fixed text: "thread 'x' (4242) failed at" becomes "thread 'x' ({tid}) failed at".
  static const std::regex thread_id(R"(' \([0-9]+\) failed at)");
  outcome.out = std::regex_replace(outcome.out, thread_id, "' ({tid}) failed at");
  outcome.err = std::regex_replace(outcome.err, thread_id, "' ({tid}) failed at");
  return outcome;
}

// Runs the concurrency fixture; the function below does the same for the no-exceptions fixture.
Outcome run_concurrency(std::vector<std::string> arguments, Environment environment = {}) {
  return run_fixture(FIXTURE_CONCURRENCY, std::move(arguments), std::move(environment));
}

Outcome run_no_exceptions(std::vector<std::string> arguments, Environment environment = {}) {
  return run_fixture(FIXTURE_NO_EXCEPTIONS, std::move(arguments), std::move(environment));
}

// The lines of `text` that start with `prefix`.
std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
  // getline drops each newline and still yields a last line that has no newline. An empty prefix
  // keeps every line, which the output test relies on.
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    if (line.starts_with(prefix)) lines.push_back(line);
  return lines;
}

// The lines of a pretty report that report a case.
std::vector<std::string> case_lines(const std::string& report) {
  // The "test " prefix also catches the summary line. For example, "test result: ok. 2 passed;
  // ..." is removed here, leaving only the lines that report a single case.
  std::vector<std::string> lines = lines_starting(report, "test ");
  std::erase_if(lines, [](const std::string& line) { return line.starts_with("test result: "); });
  return lines;
}

// The pretty report lists cases as they complete. The expected order is therefore the reverse of
// the order on the command line.
SUITE_TEST(cases_on_several_threads_are_reported_as_they_finish) {
  const Outcome outcome =
      run_concurrency({"--test-threads", "2", "--exact", "concurrency::starts_first_finishes_last",
                       "concurrency::starts_second_finishes_first"});
  SUITE_CHECK_EQ(case_lines(outcome.out),
                 (std::vector<std::string>{"test concurrency::starts_second_finishes_first ... ok",
                                           "test concurrency::starts_first_finishes_last ... ok"}));
  SUITE_CHECK_EQ(outcome.exit_status, 0);

  // In JSON, the "started" events come in start order and the result events in finish order. The
  // exact vector also fixes the order of keys inside each event.
  const Outcome json = run_concurrency(
      {"--test-threads", "2", "--format", "json", "--exact",
       "concurrency::starts_first_finishes_last", "concurrency::starts_second_finishes_first"});
  SUITE_CHECK_EQ(
      lines_starting(json.out, "{ \"type\": \"test\""),
      (std::vector<std::string>{
          R"({ "type": "test", "event": "started", "name": "concurrency::starts_first_finishes_last" })",
          R"({ "type": "test", "event": "started", "name": "concurrency::starts_second_finishes_first" })",
          R"({ "type": "test", "name": "concurrency::starts_second_finishes_first", "event": "ok" })",
          R"({ "type": "test", "name": "concurrency::starts_first_finishes_last", "event": "ok" })"}));
}

SUITE_TEST(each_case_keeps_its_own_output_and_its_threads_output) {
  const Outcome outcome = run_concurrency(
      {"--test-threads", "2", "--show-output", "--exact", "concurrency::prints_from_threads",
       "concurrency::prints_too"});
  SUITE_ASSERT(outcome.exit_status == 0, "the run ended with ", outcome.exit_status, ":\n",
               outcome.out);
  // The blocks of the successes, by case.
  std::map<std::string, std::string> blocks;
  // The first group is the case name and the second is its text, up to the newline before the next
  // header or before "\nsuccesses:". `[^]` matches any character, newlines included. The lookahead
  // leaves the next header unconsumed, so the iterator can still find it.
  static const std::regex block(R"(---- (\S+) stdout ----\n([^]*?)\n(?=---- |\nsuccesses:))");
  for (std::sregex_iterator match(outcome.out.begin(), outcome.out.end(), block), end;
       match != end; ++match)
    blocks[(*match)[1]] = (*match)[2];
  // This is an assert rather than a check, because map operator[] below would quietly insert empty
  // blocks for missing names.
  SUITE_ASSERT(blocks.size() == 2u, "not two blocks of output in\n", outcome.out);

  // The expected text is 200 numbered lines, each appearing twice in a row: "prints_too 0" twice,
  // then "prints_too 1" twice, and so on.
  std::string expected_too;
  for (int line = 0; line < 200; ++line) {
    const std::string text = "prints_too " + std::to_string(line) + "\n";
    expected_too += text + text;
  }
  SUITE_CHECK_EQ(blocks["concurrency::prints_too"], expected_too);

  // Each thread's lines, twice each and in order; the threads' lines mix.
  std::map<std::string, std::vector<std::string>> by_thread;
  // The key is the first eight characters, "thread " plus one more. For example, "thread a 3" is
  // filed under "thread a", so threads are told apart by that single character.
  for (const std::string& line : lines_starting(blocks["concurrency::prints_from_threads"], "")) {
    SUITE_ASSERT(line.starts_with("thread "), "not a thread's line: ", line);
    by_thread[line.substr(0, 8)].push_back(line);
  }
  SUITE_ASSERT_EQ(by_thread.size(), 4u);
  for (const auto& [thread, lines] : by_thread) {
    SUITE_ASSERT_EQ(lines.size(), 100u);
    for (std::size_t i = 0; i < lines.size(); ++i)
      SUITE_CHECK_EQ(lines[i], thread + " " + std::to_string(i / 2));
  }
}

SUITE_TEST(fail_fast_starts_no_case_after_the_first_failure) {
  const Outcome outcome = run_concurrency(
      {"--test-threads", "2", "--fail-fast", "--exact", "concurrency::fails_after_a_while",
       "concurrency::starts_first_finishes_last", "concurrency::starts_second_finishes_first"});
  // The failure and the case that started beside it are reported; the
  // third case never starts.
  SUITE_CHECK_EQ(case_lines(outcome.out),
                 (std::vector<std::string>{"test concurrency::fails_after_a_while ... FAILED",
                                           "test concurrency::starts_first_finishes_last ... ok"}));
  // The summary counts only two cases. The third was never started, so it is neither passed nor
  // failed.
  SUITE_CHECK_NE(outcome.out.find("test result: FAILED. 1 passed; 1 failed;"), std::string::npos);
  SUITE_CHECK_EQ(outcome.exit_status, 101);
}

SUITE_TEST(a_case_running_long_is_reported_once_only_with_several_threads) {
  const std::vector<std::string> long_case = {"--include-ignored", "--exact",
                                              "concurrency::runs_long"};
  // A 100 ms notice delay keeps the test short. The pretty line below still says "60 seconds", so
  // that text does not follow the delay.
  const Environment short_notice = {{"SUITE_TIMEOUT_NOTICE_MS", "100"}};
  std::vector<std::string> arguments = {"--test-threads", "2"};
  arguments.insert(arguments.end(), long_case.begin(), long_case.end());
  const Outcome pretty = run_concurrency(arguments, short_notice);
  // The exact vector proves that the notice line appears only once, even with two worker threads.
  SUITE_CHECK_EQ(
      case_lines(pretty.out),
      (std::vector<std::string>{"test concurrency::runs_long has been running for over 60 seconds",
                                "test concurrency::runs_long ... ok"}));

  // The JSON run reuses the same options, with the format appended at the end.
  arguments.insert(arguments.end(), {"--format", "json"});
  const Outcome json = run_concurrency(arguments, short_notice);
  SUITE_CHECK_NE(
      json.out.find(R"({ "type": "test", "event": "timeout", "name": "concurrency::runs_long" })"
                    "\n"),
      std::string::npos);

  // With a single thread, no notice is written at all.
  std::vector<std::string> one_thread = {"--test-threads", "1"};
  one_thread.insert(one_thread.end(), long_case.begin(), long_case.end());
  SUITE_CHECK_EQ(run_concurrency(one_thread, short_notice).out.find("running for over"),
                 std::string::npos);
}

// The crashing cases of the fixture, with the signal each dies of and what
// it prints before.
std::vector<std::tuple<std::string, std::string, std::string>> crashing_cases() {
  // Each tuple holds a case name, the signal as "number (NAME)", and what the case writes to
  // standard output before it dies.
  std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"crashes", "11 (SIGSEGV)", "about to crash\n"},
      {"aborts", "6 (SIGABRT)", "about to abort\n"},
      {"raises_sigfpe", "8 (SIGFPE)", ""},
      {"raises_sigbus", "7 (SIGBUS)", ""},
      {"raises_sigill", "4 (SIGILL)", ""},
  };
#ifndef __SANITIZE_THREAD__
  // ThreadSanitizer's own signal handling needs the stack that is gone.
  cases.emplace_back("overflows_its_stack", "11 (SIGSEGV)", "");
#endif
  return cases;
}

SUITE_TEST(a_crash_fails_only_its_case) {
  // Each crash runs with one and then two threads, beside a passing case. The crash must show up
  // only in that case's block of standard output, with the other case passing and nothing on
  // standard error.
  for (const auto& [name, signal, printed] : crashing_cases()) {
    for (const char* threads : {"1", "2"}) {
      const Outcome outcome = run_concurrency(
          {"--test-threads", threads, "--include-ignored", "--exact", "concurrency::" + name,
           "concurrency::starts_second_finishes_first"});
      SUITE_CHECK(outcome.out.find("---- concurrency::" + name + " stdout ----\n" + printed +
                                   "note: the case's process was killed by signal " + signal +
                                   "\n") != std::string::npos,
                  name, " on ", threads, ":\n", outcome.out);
      SUITE_CHECK(outcome.out.find("test result: FAILED. 1 passed; 1 failed;") != std::string::npos,
                  name, " on ", threads, ":\n", outcome.out);
      SUITE_CHECK_EQ(outcome.err, "");
      SUITE_CHECK(outcome.exit_status == 101, name, " on ", threads, ": exit status ",
                  outcome.exit_status);
    }
  }
}

SUITE_TEST(in_the_process_a_crash_ends_the_run_naming_the_case) {
  for (const auto& [name, signal, printed] : crashing_cases()) {
    // Takes the name inside the parentheses. For "11 (SIGSEGV)", '(' is at index 3, so the
    // substring starts at 4 and has length 12-3-2 = 7, giving "SIGSEGV".
    const std::string signal_name = signal.substr(signal.find('(') + 1, signal.size() - signal.find('(') - 2);
    const Outcome outcome =
        run_concurrency({"--force-run-in-process", "--test-threads", "2", "--include-ignored",
                         "--exact", "concurrency::" + name});
    // In the process, standard error must hold exactly this: the line naming the case and the
    // signal, then the case's captured output.
    SUITE_CHECK(outcome.err == "\ncase 'concurrency::" + name +
                                   "' was running when the process received " + signal_name + "\n" +
                                   printed,
                name, ": standard error\n", outcome.err);
    SUITE_CHECK(outcome.exit_status == 101, name, ": exit status ", outcome.exit_status);
  }
}

SUITE_TEST(cases_without_exceptions_run_in_a_child_process_each) {
  // Passes show their output too, so that every failure report is seen.
  const Outcome outcome = run_no_exceptions({"--test-threads", "2", "--show-output"},
                                            {{"FIXTURE_GREETING", "hello"}});
  // This fixture has seven cases. The loop below names each result line, since the order varies
  // across the two workers.
  SUITE_CHECK_EQ(case_lines(outcome.out).size(), 7u);
  for (const char* line : {"test no_exceptions::passes ... ok",
                           "test no_exceptions::sees_the_environment ... ok",
                           "test no_exceptions::must_fail ... ok",
                           "test no_exceptions::fails ... FAILED",
                           "test no_exceptions::crashes ... FAILED",
                           "test no_exceptions::must_fail_but_returns ... FAILED",
                           "test no_exceptions::must_fail_with_other_text ... FAILED"}) {
    SUITE_CHECK(outcome.out.find(std::string(line) + "\n") != std::string::npos, "no line ", line,
                " in\n", outcome.out);
  }
  // The "fails" block contains the `{tid}` placeholder written by run_fixture. The last entry
  // checks only the notes of the case whose failure text did not match.
  for (const char* block :
       {"---- no_exceptions::crashes stdout ----\nabout to crash\n"
        "note: the case's process was killed by signal 11 (SIGSEGV)\n\n",
        "---- no_exceptions::fails stdout ----\nbefore the failure\n\n"
        "thread 'no_exceptions::fails' ({tid}) failed at tests/fixtures/no_exceptions.cpp:25:3:\n"
        "assertion `left == right` failed\n  left: 1\n right: 2\n",
        "---- no_exceptions::must_fail_but_returns stdout ----\n"
        "note: test did not fail as expected\n\n",
        "note: failure message did not contain the expected text\n"
        "  failure message: \"other\"\n    expected text: \"expected\"\n\n"}) {
    SUITE_CHECK(outcome.out.find(block) != std::string::npos, block, "\nin\n", outcome.out);
  }
  // The first failure report of the run takes the note; with two workers,
  // which case writes it first varies.
  SUITE_CHECK(lines_starting(outcome.out, "note: run with SUITE_BACKTRACE=1").size() == 1u,
              "not one backtrace note in\n", outcome.out);
  // The case expected to fail counts among the three passes, while the one that returns instead of
  // failing counts among the four failures.
  SUITE_CHECK_NE(outcome.out.find("test result: FAILED. 3 passed; 4 failed;"), std::string::npos);
  // Only on the first report of the run, whichever worker writes it (that
  // of a must-fail case, whose output is not shown, may take it).
  const std::string note = "note: run with SUITE_BACKTRACE=1 to display a backtrace\n";
  // find equals rfind only when the note occurs at most once. Together with the line count above,
  // this means exactly once.
  SUITE_CHECK_EQ(outcome.out.find(note), outcome.out.rfind(note));
  SUITE_CHECK_EQ(outcome.err, "");
}

SUITE_TEST(cases_without_exceptions_see_the_environment_and_write_through_uncaptured) {
  const Outcome shown = run_no_exceptions(
      {"--show-output", "--exact", "no_exceptions::sees_the_environment"},
      {{"FIXTURE_GREETING", "hello"}});
  // LD_BIND_NOW reads as unset in the child unless the caller sets it, and a value the caller sets
  // reaches the child.
  SUITE_CHECK(
      shown.out.find("stdout ----\ngreeting: hello\nLD_BIND_NOW: unset\n") != std::string::npos,
      "the report\n", shown.out);
  const Outcome bound = run_no_exceptions(
      {"--show-output", "--exact", "no_exceptions::sees_the_environment"},
      {{"FIXTURE_GREETING", "hello"}, {"LD_BIND_NOW", "yes"}});
  SUITE_CHECK(bound.out.find("greeting: hello\nLD_BIND_NOW: yes\n") != std::string::npos,
              "the report\n", bound.out);

  // Without capture the child writes straight to the descriptors.
  const Outcome through = run_no_exceptions(
      {"--test-threads", "1", "--no-capture", "--exact", "no_exceptions::passes"});
  // Without capture, the child's text lands between the case name and its result on the same line.
  SUITE_CHECK(through.out.find("test no_exceptions::passes ... printed in the child\nok\n") !=
                  std::string::npos,
              "the report\n", through.out);
}

// The run stops at the failing case. The third case is never reported, and standard output ends in
// the middle of the failing case's line.
SUITE_TEST(forced_into_the_process_a_failure_ends_the_run) {
  const Outcome outcome = run_no_exceptions(
      {"--test-threads", "1", "--force-run-in-process", "--exact", "no_exceptions::passes",
       "no_exceptions::fails", "no_exceptions::sees_the_environment"},
      {{"FIXTURE_GREETING", "hello"}});
  // The failing case's captured output comes first, then the report.
  SUITE_CHECK_EQ(outcome.out,
                 "\nrunning 3 tests\ntest no_exceptions::fails ... before the failure\n");
  SUITE_CHECK_EQ(outcome.err,
                 "\nthread 'no_exceptions::fails' ({tid}) failed at "
                 "tests/fixtures/no_exceptions.cpp:25:3:\n"
                 "assertion `left == right` failed\n  left: 1\n right: 2\n"
                 "note: run with SUITE_BACKTRACE=1 to display a backtrace\n");
  SUITE_CHECK_EQ(outcome.exit_status, 101);
}

SUITE_TEST(isolated_cases_fail_alone_when_they_crash_or_hang) {
  // Isolation makes both the crash and the abort into failures of their own cases, while the third
  // case still passes.
  const Outcome isolated = run_concurrency(
      {"--test-threads", "2", "--include-ignored", "--exact", "concurrency::crashes",
       "concurrency::aborts", "concurrency::starts_second_finishes_first"},
      {{"SUITE_ISOLATE", "1"}});
  SUITE_CHECK(isolated.out.find("---- concurrency::aborts stdout ----\nabout to abort\n"
                                "note: the case's process was killed by signal 6 (SIGABRT)\n") !=
                  std::string::npos,
              "the report\n", isolated.out);
  SUITE_CHECK_NE(isolated.out.find("test result: FAILED. 1 passed; 2 failed;"), std::string::npos);
  SUITE_CHECK_EQ(isolated.err, "");
  // These show that valid values are accepted: isolation off, and a limit of 5 seconds.
  SUITE_CHECK_EQ(run_concurrency({"--exact", "concurrency::starts_second_finishes_first"},
                                 {{"SUITE_ISOLATE", "0"}, {"SUITE_CASE_TIME_LIMIT", "5"}})
                     .exit_status,
                 0);

  // A one-second limit kills the hanging case, and the note reports the limit.
  const Outcome limited = run_concurrency(
      {"--test-threads", "2", "--include-ignored", "--exact", "concurrency::hangs",
       "concurrency::starts_second_finishes_first"},
      {{"SUITE_CASE_TIME_LIMIT", "1"}});
  SUITE_CHECK(limited.out.find("---- concurrency::hangs stdout ----\nhanging\n"
                               "note: the case's process was killed after 1 seconds\n") !=
                  std::string::npos,
              "the report\n", limited.out);
  SUITE_CHECK_NE(limited.out.find("test result: FAILED. 1 passed; 1 failed;"), std::string::npos);

  // The refused values are zero, text, empty, negative, one past 1000000000, and the largest
  // signed 64-bit value. All of them are refused before any report, so standard output stays
  // empty.
  for (const char* malformed : {"0", "x", "", "-1", "1000000001", "9223372036854775807"}) {
    const Outcome refused = run_concurrency({"--exact", "concurrency::starts_second_finishes_first"},
                                            {{"SUITE_CASE_TIME_LIMIT", malformed}});
    SUITE_CHECK(refused.out.empty(), "`", malformed, "`: the report\n", refused.out);
    SUITE_CHECK(refused.err.find("SUITE_CASE_TIME_LIMIT is `" + std::string(malformed) +
                                 "`, should be a positive integer of at most 1000000000.\n") !=
                    std::string::npos,
                "`", malformed, "`: standard error\n", refused.err);
    SUITE_CHECK_EQ(refused.exit_status, 101);
  }
}

SUITE_TEST(no_process_of_a_case_outlives_the_run) {
  // Orphans of the run come to this case's process, not to the run of these
  // cases or to init.
  const OrphanCollector orphans;
  // Both settings put cases in child processes. After each run, no descendant of the grandchild
  // case may still be alive.
  for (const Environment& environment :
       {Environment{{"SUITE_ISOLATE", "1"}}, Environment{{"SUITE_CASE_TIME_LIMIT", "30"}}}) {
    const Outcome outcome = run_concurrency(
        {"--test-threads", "2", "--include-ignored", "--exact", "concurrency::starts_a_grandchild"},
        environment);
    SUITE_CHECK(outcome.exit_status == 0, "the run ended with ", outcome.exit_status, ":\n",
                outcome.out);
    SUITE_CHECK_EQ(orphans.survivors(), std::vector<std::string>());
  }
}

}  // namespace
}  // namespace concurrency_end_to_end
