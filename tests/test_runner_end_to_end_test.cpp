// What test runners that spread one executable over processes or machines
// ask through their variables: shards, the shard status file, one more name
// filter, and a junit document in a file beside the console report.

#include <algorithm>
#include <regex>
#include <sstream>
#include <unistd.h>

#include <suite/suite.hpp>

#include "test_support/gcc_positions.hpp"
#include "test_support/test_files.hpp"
#include "tests/suite_process.hpp"

namespace test_runner_end_to_end {
using namespace suite;
using namespace suite::testing;
namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

// The expected reports of the outcomes fixture, kept with thread ids and times already normalized;
// run.txt is compared with a full run's standard output and run.xml with its junit document.
const std::string kExpected = SUITE_SOURCE_DIR "/tests/expected/outcomes/";

// `text` with the thread ids and times that vary from run to run replaced.
std::string normalized(std::string text) {
  // A panic header such as "'main' (4242) failed at" becomes "'main' ({tid}) failed at", both with
  // a plain quote on the console and with &apos; inside XML, and a junit attribute such as
  // time="0.004" or time="1e-05" becomes time="{t}"; static so the expressions are compiled once
  // per process.
  static const std::pair<std::regex, const char*> kVarying[] = {
      {std::regex(R"((' |&apos; )\([0-9]+\) failed at)"), "$1({tid}) failed at"},
      {std::regex(R"(time="[0-9.e+-]+")"), "time=\"{t}\""},
  };
  for (const auto& [pattern, replacement] : kVarying)
    text = std::regex_replace(text, pattern, replacement);
  return text;
}

// Runs `executable` (the outcomes fixture unless given) on one test thread
// with nothing in the environment but `environment`.
Outcome run_with(Environment environment, std::vector<std::string> arguments = {},
                 std::string executable = FIXTURE_OUTCOMES) {
  Invocation invocation;
  invocation.executable = std::move(executable);
  // One test thread makes the cases run one after another, so a report can be compared byte for
  // byte with an expected file; the caller's arguments come after these two.
  invocation.arguments = {"--test-threads", "1"};
  invocation.arguments.insert(invocation.arguments.end(), arguments.begin(), arguments.end());
  invocation.environment = std::move(environment);
  Outcome outcome = run(invocation);
  // Only standard output is normalized; callers check standard error with their own patterns.
  outcome.out = normalized(std::move(outcome.out));
  return outcome;
}

// The "test {name} ... {status}" lines of a pretty report.
std::vector<std::string> case_lines(const std::string& report) {
  std::vector<std::string> lines;
  std::istringstream stream(report);
  for (std::string line; std::getline(stream, line);)
    if (line.starts_with("test ") && line.find(" ... ") != std::string::npos) lines.push_back(line);
  return lines;
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// With 21 cases and 3 shards each shard must run 7 and count the other 14 as filtered out; the
// shards' lines, gathered and sorted, must equal the sorted lines of one unsharded run, so no case
// is lost or run twice.
SUITE_TEST(three_shards_run_every_case_exactly_once) {
  const TemporaryDirectory directory;
  std::vector<std::string> sharded;
  for (const char* index : {"0", "1", "2"}) {
    const std::string status = directory.path(std::string("status-") + index);
    const Outcome outcome = run_with({{"TEST_TOTAL_SHARDS", "3"},
                                      {"TEST_SHARD_INDEX", index},
                                      {"TEST_SHARD_STATUS_FILE", status}});
    const std::vector<std::string> lines = case_lines(outcome.out);
    SUITE_CHECK(lines.size() == 7u, "shard ", index, " reported\n", outcome.out);
    SUITE_CHECK(outcome.out.find("; 14 filtered out;") != std::string::npos, "shard ", index,
                " reported\n", outcome.out);
    // Every shard creates its status file, whatever it ran.
    SUITE_CHECK(exists(status), "shard ", index, " made no status file");
    sharded.insert(sharded.end(), lines.begin(), lines.end());
  }
  std::vector<std::string> whole = case_lines(run_with({}).out);
  SUITE_ASSERT_EQ(whole.size(), 21u);
  // Sorting removes the order of the shards, which is not the order of the whole run.
  std::ranges::sort(sharded);
  std::ranges::sort(whole);
  SUITE_CHECK_EQ(sharded, whole);
}

SUITE_TEST(a_shard_that_runs_nothing_still_creates_its_status_file) {
  const TemporaryDirectory directory;
  const std::string status = directory.path("status");
  // The one selected case falls in shard 0.
  const Outcome outcome = run_with({{"TEST_TOTAL_SHARDS", "3"},
                                    {"TEST_SHARD_INDEX", "2"},
                                    {"TEST_SHARD_STATUS_FILE", status}},
                                   {"--exact", "global"});
  // Shard 2 gets nothing, so 0 run and all 21 counted as filtered out, by --exact and the shard
  // together.
  SUITE_CHECK_EQ(outcome.out,
                 "\nrunning 0 tests\n\ntest result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; "
                 "21 filtered out; finished in 0.00s\n\n");
  SUITE_CHECK_EQ(outcome.exit_status, 0);
  // The status file is created even when the shard ran no case.
  SUITE_CHECK(exists(status));
}

SUITE_TEST(malformed_shards_are_fatal_before_anything_else) {
  struct Case {
    Environment environment;
    std::string message;
  };
  // "-1" is refused as not a number rather than as out of range, and 0 total shards is refused by
  // the check that the index lies below the total.
  const Case cases[] = {
      {{{"TEST_TOTAL_SHARDS", "three"}, {"TEST_SHARD_INDEX", "0"}},
       "TEST_TOTAL_SHARDS is `three`, should be a number."},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", ""}},
       "TEST_SHARD_INDEX is ``, should be a number."},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "-1"}},
       "TEST_SHARD_INDEX is `-1`, should be a number."},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "3"}},
       "TEST_SHARD_INDEX is `3`, should be below TEST_TOTAL_SHARDS (3)."},
      {{{"TEST_TOTAL_SHARDS", "0"}, {"TEST_SHARD_INDEX", "0"}},
       "TEST_SHARD_INDEX is `0`, should be below TEST_TOTAL_SHARDS (0)."},
      {{{"TEST_TOTAL_SHARDS", "3"}}, "TEST_TOTAL_SHARDS is set, so TEST_SHARD_INDEX should be too."},
      {{{"TEST_SHARD_INDEX", "0"}}, "TEST_SHARD_INDEX is set, so TEST_TOTAL_SHARDS should be too."},
  };
  const TemporaryDirectory directory;
  const std::string status = directory.path("status");
  const std::string xml = directory.path("report.xml");
  for (const Case& c : cases) {
    Environment environment = c.environment;
    // Both files are named in every case, so that the final check shows the error comes before
    // either file is made.
    environment.emplace_back("TEST_SHARD_STATUS_FILE", status);
    environment.emplace_back("XML_OUTPUT_FILE", xml);
    const Outcome outcome = run_with(environment);
    SUITE_CHECK_EQ(outcome.out, "");
    // The whole of standard error must be one panic report of the main thread: a blank line, the
    // header with a .cpp position, one message line, and the backtrace note.
    SUITE_CHECK(std::regex_match(outcome.err,
                                 std::regex("\nthread 'main' \\([0-9]+\\) failed at "
                                            "[a-z_/]+\\.cpp:[0-9]+:[0-9]+:\n([^\n]*)\nnote: run "
                                            "with SUITE_BACKTRACE=1 to display a backtrace\n")),
                "not a fatal error report:\n", outcome.err);
    SUITE_CHECK(outcome.err.find("\n" + c.message + "\n") != std::string::npos, "not `", c.message,
                "`:\n", outcome.err);
    // 101 is the exit status of this fatal report, the same as a run with a failing case.
    SUITE_CHECK_EQ(outcome.exit_status, 101);
    SUITE_CHECK(!exists(status) && !exists(xml), "a file was made for `", c.message, "`");
  }
}

// The variable adds to the command line's selection instead of narrowing it: with --exact global
// and the variable naming outcomes::nested::inner, both cases run, listed in report order.
SUITE_TEST(the_runners_name_filter_is_one_more_filter) {
  const Outcome both =
      run_with({{"TESTBRIDGE_TEST_ONLY", "outcomes::nested::inner"}}, {"--exact", "global"});
  SUITE_CHECK_EQ(
      case_lines(both.out),
      (std::vector<std::string>{"test global ... ok", "test outcomes::nested::inner ... ok"}));
  // Empty, it filters nothing.
  SUITE_CHECK_EQ(case_lines(run_with({{"TESTBRIDGE_TEST_ONLY", ""}}).out).size(), 21u);
}

SUITE_TEST(xml_output_file_receives_the_junit_document_beside_the_console_report) {
  // python_accepts below needs python3; without it the case fails, naming the program.
  required_program("python3");
  const TemporaryDirectory directory;
  const std::string xml = directory.path("report.xml");
  const Outcome outcome = run_with({{"XML_OUTPUT_FILE", xml}});
  SUITE_CHECK_EQ(outcome.out, read_file(kExpected + "run.txt"));
  SUITE_CHECK_EQ(outcome.exit_status, 101);
  // GCC positions are applied before normalizing, so one expected run.xml serves whatever compiler
  // built the fixture.
  const std::string document = with_gcc_positions(read_file(xml));
  SUITE_CHECK_EQ(normalized(document), read_file(kExpected + "run.xml"));
  // The document must parse, and its first testsuite must hold all 21 cases as testcase elements.
  const std::string document_script =
      "import sys, xml.dom.minidom\n"
      "suite = xml.dom.minidom.parseString(sys.stdin.buffer.read())"
      ".getElementsByTagName(\"testsuite\")[0]\n"
      "assert len(suite.getElementsByTagName(\"testcase\")) == 21\n";
  SUITE_CHECK(python_accepts(document_script, document), "python3 refused\n", document);

  // Whatever the format of standard output, even junit.
  const Outcome junit = run_with({{"XML_OUTPUT_FILE", xml}, {"SUITE_BOOTSTRAP", "1"}},
                                 {"-Zunstable-options", "--format", "junit", "global"});
  SUITE_CHECK_EQ(junit.out, normalized(read_file(xml)));
  SUITE_CHECK_NE(junit.out.find("<testcase classname=\"fixture_outcomes\" name=\"global\""),
                 std::string::npos);
}

SUITE_TEST(an_xml_output_file_that_cannot_be_written_fails_the_run) {
  const TemporaryDirectory directory;
  struct Case {
    std::string path;
    std::string out;
    std::string err;
  };
  // A missing directory fails before any report line is written, while /dev/full lets the console
  // report print its header and fails on writing the document with ENOSPC (28); both name the
  // error as one of listing tests.
  const Case cases[] = {
      {directory.path("") + "missing/report.xml", "",
       "error: io error when listing tests: Os { code: 2, kind: NotFound, message: \"No such "
       "file or directory\" }\n"},
      {"/dev/full", "\nrunning 1 test\n",
       "error: io error when listing tests: Os { code: 28, kind: StorageFull, message: \"No "
       "space left on device\" }\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = run_with({{"XML_OUTPUT_FILE", c.path}}, {"--exact", "global"});
    SUITE_CHECK(outcome.out == c.out, c.path, ": the report\n", outcome.out);
    SUITE_CHECK(outcome.err == c.err, c.path, ": standard error\n", outcome.err);
    SUITE_CHECK_EQ(outcome.exit_status, 101);
  }
}

SUITE_TEST(listings_and_the_executable_without_cases_read_none_of_the_variables) {
  const TemporaryDirectory directory;
  const std::string status = directory.path("status");
  const std::string xml = directory.path("report.xml");
  const Environment malformed = {{"TEST_TOTAL_SHARDS", "x"},
                                 {"TEST_SHARD_INDEX", "9"},
                                 {"TEST_SHARD_STATUS_FILE", status},
                                 {"TESTBRIDGE_TEST_ONLY", "nothing matches this"},
                                 {"XML_OUTPUT_FILE", xml}};
  // The suite executable with no arguments, and --list on both the suite and the fixture.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {executable_path(), {}},
      {executable_path(), {"--list"}},
      {FIXTURE_OUTCOMES, {"--list"}},
  };
  for (const auto& [executable, arguments] : cases) {
    const Outcome plain = run_with({}, arguments, executable);
    // Each command line runs once with an empty environment and once with every variable malformed
    // or pointing at files; the output must be identical, with no error, exit status 0 and neither
    // file made.
    const Outcome outcome = run_with(malformed, arguments, executable);
    SUITE_CHECK(outcome.out == plain.out, executable, " ", arguments, " wrote\n", outcome.out,
                "\ninstead of\n", plain.out);
    SUITE_CHECK_EQ(outcome.err, "");
    SUITE_CHECK_EQ(outcome.exit_status, 0);
    SUITE_CHECK(!exists(status) && !exists(xml), executable, " ", arguments, " made a file");
  }
}

}  // namespace
}  // namespace test_runner_end_to_end
