// Listings and runs of an executable with cases, in every format, as a
// user or a tool reading its output sees them.

#include <regex>
#include <sstream>

#include <suite/suite.hpp>

#include "test_support/test_files.hpp"
#include "tests/suite_process.hpp"

namespace cases_end_to_end {
using namespace suite;
using namespace suite::testing;
namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

// Expected outputs for the outcomes fixture, compared byte for byte once normalized has hidden ids
// and times; the path ends in a slash so a file name can be appended directly.
const std::string kExpected = SUITE_SOURCE_DIR "/tests/expected/outcomes/";
// A terminfo directory holding the colour8 description, passed as TERMINFO so that colour runs use
// a known description from the source tree.
const std::string kTerminfo = SUITE_SOURCE_DIR "/terminal/testdata";

// What varies from run to run: thread ids and times.
std::string normalized(std::string text) {
  // Static, so each regex is compiled once per process. The first pattern also matches the
  // XML-escaped quote of JUnit reports and keeps it through $1: "' (4242) failed at" becomes "'
  // ({tid}) failed at", and "&apos; (4242) failed at" becomes "&apos; ({tid}) failed at". The
  // others hide the pretty time " <0.012s>", the JSON exec_time number and the JUnit time
  // attribute.
  static const std::pair<std::regex, const char*> kVarying[] = {
      {std::regex(R"((' |&apos; )\([0-9]+\) failed at)"), "$1({tid}) failed at"},
      {std::regex(R"( <[0-9]+\.[0-9]{3}s>)"), " <{t}s>"},
      {std::regex(R"("exec_time": [0-9.e+-]+)"), "\"exec_time\": {t}"},
      {std::regex(R"(time="[0-9.e+-]+")"), "time=\"{t}\""},
  };
  // Each pattern rewrites the whole text in turn; no replacement contains digits a later pattern
  // could match, so the order of the table does not matter.
  for (const auto& [pattern, replacement] : kVarying)
    text = std::regex_replace(text, pattern, replacement);
  return text;
}

// Runs the outcomes fixture with the experimental gate open, one test
// thread unless `arguments` say otherwise, and nothing in the environment
// but `environment`.
Outcome run_fixture(std::vector<std::string> arguments, Environment environment = {},
                    OutputTarget output = OutputTarget::pipe) {
  Invocation invocation;
  invocation.executable = FIXTURE_OUTCOMES;
  // The fixed options come first and the caller's follow, so a test's filters and options are
  // appended after --test-threads 1; one thread keeps the result lines in the order that the
  // expected files and the case lists below rely on.
  invocation.arguments = {"-Zunstable-options", "--test-threads", "1"};
  invocation.arguments.insert(invocation.arguments.end(), arguments.begin(), arguments.end());
  invocation.environment = std::move(environment);
  // Appended after the caller's pairs, so every run carries SUITE_BOOTSTRAP=1 whatever
  // `environment` holds.
  invocation.environment.emplace_back("SUITE_BOOTSTRAP", "1");
  // A pipe by default; the colour test passes OutputTarget::terminal so that automatic colour
  // applies.
  invocation.output = output;
  Outcome outcome = run(invocation);
  // Both streams are normalized because failure reports can land on either: standard error under
  // --no-capture, standard output otherwise.
  outcome.out = normalized(std::move(outcome.out));
  outcome.err = normalized(std::move(outcome.err));
  return outcome;
}

// The "test {name} ... {status}" lines of a pretty report, as
// "{name} {status}".
std::vector<std::string> case_lines(const std::string& report) {
  // Matches whole lines: "test outcomes::passes ... ok" gives "outcomes::passes ok", and a timed
  // line "test outcomes::passes ... ok <{t}s>" keeps the time after its status. Lines such as
  // "running 4 tests" or the summary do not match and are left out.
  static const std::regex line(R"(^test (\S+) +\.\.\. (.*)$)");
  std::vector<std::string> cases;
  std::istringstream lines(report);
  for (std::string text; std::getline(lines, text);) {
    std::smatch match;
    if (std::regex_match(text, match, line)) cases.push_back(match[1].str() + " " + match[2].str());
  }
  return cases;
}

// The summary line of a report, from its status word on.
std::string summary(const std::string& report) {
  // rfind takes the last occurrence, so case output that contains the phrase earlier is not
  // mistaken for the summary; a report without a summary gives "", which no expected summary
  // equals.
  const std::size_t start = report.rfind("test result: ");
  if (start == std::string::npos) return "";
  // 13 is the length of "test result: ", and the length runs to the next newline: "...\ntest
  // result: ok. 3 passed; ... 0.00s\n\n" gives "ok. 3 passed; ... 0.00s". With no newline after
  // it, npos minus the offset stays huge and substr takes the rest of the text.
  return report.substr(start + 13, report.find('\n', start) - start - 13);
}

// A filter that matches as a substring of case names: outcomes::passes and second_file::v1::passes
// both contain it.
const std::string kPassingFilter = "passes";

SUITE_TEST(listings_name_every_case_in_every_format) {
  // The JSON listing is checked with Python's json module, so this test needs python3.
  required_program("python3");
  const std::string listing = read_file(kExpected + "listing.txt");
  const Outcome pretty = run_fixture({"--list"});
  SUITE_CHECK_EQ(pretty.out, listing);
  SUITE_CHECK_EQ(pretty.exit_status, 0);
  // The JUnit format does not change a listing: it must equal the pretty one.
  SUITE_CHECK_EQ(run_fixture({"--list", "--format", "junit"}).out, listing);

  // The terse listing is the pretty one without its count line.
  const Outcome terse = run_fixture({"--list", "-q"});
  // rfind("\n\n") finds the blank line before the count line, and +1 keeps the newline that ends
  // the last name line, so only the blank line and the count line are dropped.
  SUITE_CHECK_EQ(terse.out, listing.substr(0, listing.rfind("\n\n") + 1));

  const Outcome json = run_fixture({"--list", "--format", "json"});
  SUITE_CHECK_EQ(json.out, read_file(kExpected + "listing.jsonl"));
  // The fixture has 21 cases, 2 of them ignored; the same 21 lies behind every filtered-out count
  // below. The discovered names must come out sorted.
  const std::string json_script =
      "import json, sys\n"
      "events = [json.loads(line) for line in sys.stdin]\n"
      "names = [e[\"name\"] for e in events if e[\"event\"] == \"discovered\"]\n"
      "assert names == sorted(names) and len(names) == 21, names\n"
      "assert events[-1][\"total\"] == 21 and events[-1][\"ignored\"] == 2\n";
  // The check fails, printing the listing, unless the script accepts the JSON lines on its input.
  SUITE_CHECK(python_accepts(json_script, json.out), "python3 refused\n", json.out);
}

SUITE_TEST(a_run_reports_every_outcome_in_every_format) {
  // Each format against its expected file: the default pretty report, terse, JSON lines and JUnit
  // XML.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "run.txt"},
      {{"--format", "terse"}, "run-terse.txt"},
      {{"--format", "json"}, "run.jsonl"},
      {{"--format", "junit"}, "run.xml"},
  };
  for (const auto& [arguments, expected] : cases) {
    const Outcome outcome = run_fixture(arguments);
    // The message names the expected file and prints the whole report, so a mismatch can be diffed
    // by hand.
    SUITE_CHECK(outcome.out == read_file(kExpected + expected), "not ", expected, ":\n",
                outcome.out);
    SUITE_CHECK_EQ(outcome.err, "");
    // The fixture has failing cases (ten failure elements in the JUnit check below), so every
    // format must end with status 101, while captured failures keep standard error empty.
    SUITE_CHECK_EQ(outcome.exit_status, 101);
  }
}

SUITE_TEST(real_parsers_read_the_json_lines_and_the_junit_document) {
  required_program("python3");
  // --show-output adds the passing cases' stdout to their events and --report-time adds exec_time,
  // which normalized has turned into {t}; the script replaces {t} with 0 so that each line parses
  // as JSON again.
  const Outcome json = run_fixture({"--format", "json", "--show-output", "--report-time"});
  // Only result events count: type "test" with an ok, failed or ignored event, 21 in all.
  // outcomes::prints shows its standard output and standard error as one captured stream, in the
  // order written, and the markup case's quote, apostrophe, tab and carriage return survive JSON
  // escaping, its bad byte read as U+FFFD.
  const std::string json_script =
      "import json, sys\n"
      "events = [json.loads(line.replace(\"{t}\", \"0\")) for line in sys.stdin]\n"
      "results = [e for e in events if e[\"type\"] == \"test\" and \"event\" in e\n"
      "           and e[\"event\"] in (\"ok\", \"failed\", \"ignored\")]\n"
      "assert len(results) == 21\n"
      "out = {e[\"name\"]: e.get(\"stdout\") for e in results}\n"
      "assert out[\"outcomes::prints\"] == \"cout\\nprintf\\ncerr\\nclog\\nputs\\n\"\n"
      "assert out[\"outcomes::prints_markup_and_bad_bytes\"].startswith(\n"
      "    \"<&\\\"\\u0027>\\tbad \\ufffd byte\\r\\n\")\n";
  SUITE_CHECK(python_accepts(json_script, json.out), "python3 refused\n", json.out);

  // A plain JUnit run without --show-output; the failing markup case still carries a system-out
  // element.
  const Outcome junit = run_fixture({"--format", "junit"});
  // minidom parses the raw bytes, so the document must be well-formed with the markup case's text
  // escaped. There must be 21 testcase elements matching the tests attribute, 10 failures and 2
  // skipped; the case is looked up by its bare name prints_markup_and_bad_bytes, and the first
  // case's classname must be fixture_outcomes.
  const std::string junit_script =
      "import sys, xml.dom.minidom\n"
      "suite = xml.dom.minidom.parseString(sys.stdin.buffer.read())"
      ".getElementsByTagName(\"testsuite\")[0]\n"
      "cases = suite.getElementsByTagName(\"testcase\")\n"
      "assert len(cases) == int(suite.getAttribute(\"tests\")) == 21\n"
      "assert len(suite.getElementsByTagName(\"failure\")) == 10\n"
      "assert len(suite.getElementsByTagName(\"skipped\")) == 2\n"
      "bad = [c for c in cases if c.getAttribute(\"name\") == \"prints_markup_and_bad_bytes\"][0]\n"
      "text = bad.getElementsByTagName(\"system-out\")[0].firstChild.data\n"
      "assert text.startswith(\"<&\\\"\\u0027>\\tbad \\ufffd byte\\r\\n\"), repr(text)\n"
      "assert cases[0].getAttribute(\"classname\") == \"fixture_outcomes\"\n";
  SUITE_CHECK(python_accepts(junit_script, junit.out), "python3 refused\n", junit.out);
}

SUITE_TEST(selection_options_choose_the_cases_that_run) {
  // One row: the options after the fixed ones, the result lines expected in order, and the summary
  // from its status word on.
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> lines;
    std::string summary;
  };
  // Filtered-out counts are 21 minus the cases selected: "passes" or "inner" picks three, leaving
  // 18. With --exact, "passes" matches no full name, so only outcomes::passes runs. --ignored and
  // --include-ignored "ignored" both run just the two ignored cases, which then pass. --fail-fast
  // selects the 19 outcomes:: cases but stops at the first failure, so only two are reported and
  // counted. Under seed 7, global runs third although it sorts first.
  const Case cases[] = {
      {{kPassingFilter, "inner"},
       {"outcomes::nested::inner ok", "outcomes::passes ok", "second_file::v1::passes ok"},
       "ok. 3 passed; 0 failed; 0 ignored; 0 measured; 18 filtered out; finished in 0.00s"},
      {{kPassingFilter, "--skip", "second", "--skip", "nested"},
       {"outcomes::passes ok"},
       "ok. 1 passed; 0 failed; 0 ignored; 0 measured; 20 filtered out; finished in 0.00s"},
      {{"--exact", "outcomes::passes", "passes"},
       {"outcomes::passes ok"},
       "ok. 1 passed; 0 failed; 0 ignored; 0 measured; 20 filtered out; finished in 0.00s"},
      {{"--ignored"},
       {"outcomes::ignored ok", "outcomes::ignored_with_reason ok"},
       "ok. 2 passed; 0 failed; 0 ignored; 0 measured; 19 filtered out; finished in 0.00s"},
      {{"--include-ignored", "ignored"},
       {"outcomes::ignored ok", "outcomes::ignored_with_reason ok"},
       "ok. 2 passed; 0 failed; 0 ignored; 0 measured; 19 filtered out; finished in 0.00s"},
      {{"--exclude-should-panic", "must_fail"},
       {},
       "ok. 0 passed; 0 failed; 0 ignored; 0 measured; 21 filtered out; finished in 0.00s"},
      {{"--fail-fast", "outcomes::"},
       {"outcomes::bench_once ok", "outcomes::calls_fatal FAILED"},
       "FAILED. 1 passed; 1 failed; 0 ignored; 0 measured; 2 filtered out; finished in 0.00s"},
      // The order that the seed gives, ignored cases taking their places.
      {{"--shuffle-seed", "7", kPassingFilter, "global", "inner"},
       {"outcomes::nested::inner ok", "outcomes::passes ok", "global ok",
        "second_file::v1::passes ok"},
       "ok. 4 passed; 0 failed; 0 ignored; 0 measured; 17 filtered out; finished in 0.00s"},
      // Only benchmarks run (tests/bench_end_to_end_test.cpp measures them);
      // the tests are reported as ignored.
      {{"--bench", "global", "ignored_with_reason"},
       {"global ignored", "outcomes::ignored_with_reason ignored, not today"},
       "ok. 0 passed; 0 failed; 2 ignored; 0 measured; 19 filtered out; finished in 0.00s"},
  };
  // Each row is a fresh run; a summary starting with "ok" must come with exit status 0, and a
  // FAILED one with 101.
  for (const Case& c : cases) {
    const Outcome outcome = run_fixture(c.arguments);
    // Vectors compare in order, so a case reported out of place fails as surely as a missing one.
    SUITE_CHECK(case_lines(outcome.out) == c.lines, c.arguments, " reported\n", outcome.out);
    SUITE_CHECK(summary(outcome.out) == c.summary, c.arguments, " reported\n", outcome.out);
    SUITE_CHECK_EQ(outcome.exit_status, c.summary.starts_with("ok") ? 0 : 101);
  }
}

SUITE_TEST(show_output_lists_the_passes_with_what_they_wrote) {
  // "passes" and "prints" select four cases, leaving 17 filtered out. Only outcomes::prints gets
  // an output block under successes, while the name list after it names all three passes; its cerr
  // and clog lines sit in the same block as its stdout. The failures section shows the failing
  // case's output, its failure report and the backtrace note, then its name list.
  const Outcome outcome = run_fixture({"--show-output", "passes", "prints"});
  SUITE_CHECK_EQ(
      outcome.out,
      "\nrunning 4 tests\n"
      "test outcomes::passes ... ok\n"
      "test outcomes::prints ... ok\n"
      "test outcomes::prints_markup_and_bad_bytes ... FAILED\n"
      "test second_file::v1::passes ... ok\n"
      "\nsuccesses:\n\n"
      "---- outcomes::prints stdout ----\ncout\nprintf\ncerr\nclog\nputs\n\n"
      "\nsuccesses:\n    outcomes::passes\n    outcomes::prints\n"
      "    second_file::v1::passes\n"
      "\nfailures:\n\n"
      "---- outcomes::prints_markup_and_bad_bytes stdout ----\n"
      "<&\"'>\tbad \xef\xbf\xbd byte\r\n\n"
      "thread 'outcomes::prints_markup_and_bad_bytes' ({tid}) failed at "
      "tests/fixtures/outcomes.cpp:43:15:\nquote \" and \x01\n"
      "note: run with SUITE_BACKTRACE=1 to display a backtrace\n\n"
      "\nfailures:\n    outcomes::prints_markup_and_bad_bytes\n"
      "\ntest result: FAILED. 3 passed; 1 failed; 0 ignored; 0 measured; 17 filtered out; "
      "finished in 0.00s\n\n");
}

SUITE_TEST(without_capture_output_goes_straight_through_between_the_report_lines) {
  // With --no-capture, a case's standard output appears after "test name ... " and before its
  // status, so the status lands on a later line. Its cerr and clog output and the failure report
  // go to standard error, and the failures section keeps its two headings with no output block
  // between them.
  const Outcome outcome = run_fixture(
      {"--no-capture", "--exact", "outcomes::prints", "outcomes::fails_an_assertion"});
  SUITE_CHECK_EQ(
      outcome.out,
      "\nrunning 2 tests\n"
      "test outcomes::fails_an_assertion ... before the failure\nFAILED\n"
      "test outcomes::prints ... cout\nprintf\nputs\nok\n"
      "\nfailures:\n\nfailures:\n    outcomes::fails_an_assertion\n"
      "\ntest result: FAILED. 1 passed; 1 failed; 0 ignored; 0 measured; 19 filtered out; "
      "finished in 0.00s\n\n");
  SUITE_CHECK_EQ(outcome.err,
                 "\nthread 'outcomes::fails_an_assertion' ({tid}) failed at "
                 "tests/fixtures/outcomes.cpp:26:3:\nassertion failed: 1 + 1 == 3\n"
                 "note: run with SUITE_BACKTRACE=1 to display a backtrace\n"
                 "cerr\nclog\n");
}

SUITE_TEST(times_are_shown_and_enforced_by_their_band) {
  // Every time reaches a critical time of 0 ms, and a warn time of 0 ms.
  const Outcome shown = run_fixture({"--report-time", "--exact", "outcomes::passes"},
                                    {{"SUITE_TIME_UNIT", "0,100000"}});
  SUITE_CHECK_EQ(case_lines(shown.out), std::vector<std::string>{"outcomes::passes ok <{t}s>"});

  // With "0,0" and colour forced, the time gets a colour sequence and reset of its own after the
  // status word's, each reset keeping colour8's delay request $<2>.
  const Outcome coloured =
      run_fixture({"--report-time", "--color", "always", "--exact", "outcomes::passes"},
                  {{"SUITE_TIME_UNIT", "0,0"}, {"TERM", "colour8"}, {"TERMINFO", kTerminfo}});
  SUITE_CHECK(
      coloured.out.find("\x1b[32mok\x1b[0m$<2>\x1b[31m <{t}s>\x1b[0m$<2>\n") != std::string::npos,
      "the report\n", coloured.out);

  // --ensure-time makes both cases fail with "time limit exceeded" although they pass, and both
  // section headings carry that reason; 19 of 21 are filtered out.
  const Outcome enforced = run_fixture({"--ensure-time", "--exact", "outcomes::passes", "global"},
                                       {{"SUITE_TIME_UNIT", "0,0"}});
  SUITE_CHECK_EQ(
      enforced.out,
      "\nrunning 2 tests\n"
      "test global ... FAILED (time limit exceeded)\n"
      "test outcomes::passes ... FAILED (time limit exceeded)\n"
      "\nfailures (time limit exceeded):\n"
      "\nfailures (time limit exceeded):\n    global\n    outcomes::passes\n"
      "\ntest result: FAILED. 0 passed; 2 failed; 0 ignored; 0 measured; 19 filtered out; "
      "finished in 0.00s\n\n");
  SUITE_CHECK_EQ(enforced.exit_status, 101);

  const Outcome json = run_fixture(
      {"--ensure-time", "--report-time", "--format", "json", "--exact", "outcomes::passes"},
      {{"SUITE_TIME_UNIT", "0,0"}});
  // In JSON the timing failure is a failed event with the reason as a field of its own, the time
  // already normalized to {t}.
  SUITE_CHECK(
      json.out.find(R"({ "type": "test", "name": "outcomes::passes", "event": "failed", )"
                    R"("exec_time": {t}, "reason": "time limit exceeded" })") != std::string::npos,
      "the report\n", json.out);
}

SUITE_TEST(colour_on_a_terminal_marks_each_status) {
  // No --color option: colour applies only because the output is a terminal.
  const Outcome outcome =
      run_fixture({"--exact", "outcomes::passes", "outcomes::calls_fatal", "outcomes::ignored"},
                  {{"TERM", "colour8"}, {"TERMINFO", kTerminfo}}, OutputTarget::terminal);
  // colour8's reset, with its delay request written out as text; every coloured word ends with it.
  const std::string reset = "\x1b[0m$<2>";
  for (const std::string& line : {"test outcomes::calls_fatal ... \x1b[31mFAILED" + reset + "\n",
                                  "test outcomes::ignored ... \x1b[33mignored" + reset + "\n",
                                  "test outcomes::passes ... \x1b[32mok" + reset + "\n"}) {
    SUITE_CHECK(outcome.out.find(line) != std::string::npos, "no line ", line, " in\n",
                outcome.out);
  }
  // The summary's status word is coloured too; only the prefix is checked, since the counts after
  // it are uncoloured.
  SUITE_CHECK_NE(outcome.out.find("\ntest result: \x1b[31mFAILED" + reset + ". "),
                 std::string::npos);
  const Outcome ignored =
      run_fixture({"--exact", "outcomes::ignored_with_reason"},
                  {{"TERM", "colour8"}, {"TERMINFO", kTerminfo}}, OutputTarget::terminal);
  // An ignored case's reason sits inside the coloured span, before the reset.
  SUITE_CHECK(ignored.out.find("\x1b[33mignored, not today" + reset + "\n") != std::string::npos,
              "the report\n", ignored.out);
}

SUITE_TEST(the_log_file_has_a_line_per_case) {
  const TemporaryDirectory directory;
  const std::string log = directory.path("cases.log");
  // --logfile writes a line per case, sorted by name as the report is: the status, a reason after
  // a colon where there is one, then the name. A message of several lines comes before the name,
  // so the name ends its last line. must_fail_but_returns fails, hence 101.
  const Outcome run = run_fixture({"--logfile", log, "must_fail", "ignored", "global"});
  SUITE_CHECK_EQ(run.exit_status, 101);
  SUITE_CHECK_EQ(read_file(log),
                 "ok global\n"
                 "ignored outcomes::ignored\n"
                 "ignored: not today outcomes::ignored_with_reason\n"
                 "ok outcomes::must_fail_and_fails\n"
                 "failed: test did not fail as expected outcomes::must_fail_but_returns\n"
                 "failed: failure message did not contain the expected text\n"
                 "  failure message: \"something else\"\n"
                 "    expected text: \"expected text\" outcomes::must_fail_with_other_text\n"
                 "ok outcomes::must_fail_with_text\n");

  // Reusing the path shows that the log is replaced, not appended to: the listing's log holds only
  // its own two lines, each a kind word and a name.
  const Outcome listing = run_fixture({"--list", "--logfile", log, "bench", "global"});
  SUITE_CHECK_EQ(listing.exit_status, 0);
  SUITE_CHECK_EQ(read_file(log), "test global\nbenchmark outcomes::bench_once\n");
}

SUITE_TEST(two_cases_of_one_name_stop_the_executable_before_the_command_line) {
  // run is called directly: no -Zunstable-options, no SUITE_BOOTSTRAP and no normalization, so the
  // regex itself allows any thread id, line and column. --bogus would be refused as an argument,
  // yet the duplicate name is what stops the executable, before standard output gets anything.
  Invocation invocation;
  invocation.executable = FIXTURE_TWINS;
  invocation.arguments = {"--bogus"};
  const Outcome outcome = run(invocation);
  SUITE_CHECK_EQ(outcome.out, "");
  SUITE_CHECK(
      std::regex_match(outcome.err, std::regex("\nthread 'main' \\([0-9]+\\) failed at "
                                               "driver/case_registry.cpp:[0-9]+:[0-9]+:\ntwo test "
                                               "cases are named twins::twin\nnote: run with "
                                               "SUITE_BACKTRACE=1 to display a backtrace\n")),
      "standard error\n", outcome.err);
  SUITE_CHECK_EQ(outcome.exit_status, 101);
}

}  // namespace
}  // namespace cases_end_to_end
