// What test runners that spread one executable over processes or machines
// ask through their variables: shards, the shard status file, one more name
// filter, and a junit document in a file beside the console report.

#include <algorithm>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <unistd.h>

#include "test_support/gcc_positions.hpp"
#include "test_support/test_files.hpp"
#include "tests/suite_process.hpp"

namespace suite::testing {
namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

const std::string kExpected = SUITE_SOURCE_DIR "/tests/expected/outcomes/";

// `text` with the thread ids and times that vary from run to run replaced.
std::string normalized(std::string text) {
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
  invocation.arguments = {"--test-threads", "1"};
  invocation.arguments.insert(invocation.arguments.end(), arguments.begin(), arguments.end());
  invocation.environment = std::move(environment);
  Outcome outcome = run(invocation);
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

TEST(TestRunnerEndToEnd, ThreeShardsRunEveryCaseExactlyOnce) {
  const TemporaryDirectory directory;
  std::vector<std::string> sharded;
  for (const char* index : {"0", "1", "2"}) {
    const std::string status = directory.path(std::string("status-") + index);
    const Outcome outcome = run_with({{"TEST_TOTAL_SHARDS", "3"},
                                      {"TEST_SHARD_INDEX", index},
                                      {"TEST_SHARD_STATUS_FILE", status}});
    const std::vector<std::string> lines = case_lines(outcome.out);
    EXPECT_EQ(lines.size(), 7u) << outcome.out;
    EXPECT_NE(outcome.out.find("; 14 filtered out;"), std::string::npos) << outcome.out;
    EXPECT_TRUE(exists(status)) << index;
    sharded.insert(sharded.end(), lines.begin(), lines.end());
  }
  std::vector<std::string> whole = case_lines(run_with({}).out);
  ASSERT_EQ(whole.size(), 21u);
  std::ranges::sort(sharded);
  std::ranges::sort(whole);
  EXPECT_EQ(sharded, whole);
}

TEST(TestRunnerEndToEnd, AShardThatRunsNothingStillCreatesItsStatusFile) {
  const TemporaryDirectory directory;
  const std::string status = directory.path("status");
  // The one selected case falls in shard 0.
  const Outcome outcome = run_with({{"TEST_TOTAL_SHARDS", "3"},
                                    {"TEST_SHARD_INDEX", "2"},
                                    {"TEST_SHARD_STATUS_FILE", status}},
                                   {"--exact", "global"});
  EXPECT_EQ(outcome.out,
            "\nrunning 0 tests\n\ntest result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; "
            "21 filtered out; finished in 0.00s\n\n");
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_TRUE(exists(status));
}

TEST(TestRunnerEndToEnd, MalformedShardsAreFatalBeforeAnythingElse) {
  struct Case {
    Environment environment;
    std::string message;
  };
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
    environment.emplace_back("TEST_SHARD_STATUS_FILE", status);
    environment.emplace_back("XML_OUTPUT_FILE", xml);
    const Outcome outcome = run_with(environment);
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(std::regex_match(
        outcome.err, std::regex("\nthread 'main' \\([0-9]+\\) failed at [a-z_/]+\\.cpp:[0-9]+:"
                                "[0-9]+:\n([^\n]*)\nnote: run with SUITE_BACKTRACE=1 to display "
                                "a backtrace\n")))
        << outcome.err;
    EXPECT_NE(outcome.err.find("\n" + c.message + "\n"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.exit_status, 101);
    EXPECT_FALSE(exists(status) || exists(xml)) << c.message;
  }
}

TEST(TestRunnerEndToEnd, TheRunnersNameFilterIsOneMoreFilter) {
  const Outcome both =
      run_with({{"TESTBRIDGE_TEST_ONLY", "outcomes::nested::inner"}}, {"--exact", "global"});
  EXPECT_EQ(case_lines(both.out),
            (std::vector<std::string>{"test global ... ok", "test outcomes::nested::inner ... ok"}));
  // Empty, it filters nothing.
  EXPECT_EQ(case_lines(run_with({{"TESTBRIDGE_TEST_ONLY", ""}}).out).size(), 21u);
}

TEST(TestRunnerEndToEnd, XmlOutputFileReceivesTheJunitDocumentBesideTheConsoleReport) {
  const TemporaryDirectory directory;
  const std::string xml = directory.path("report.xml");
  const Outcome outcome = run_with({{"XML_OUTPUT_FILE", xml}});
  EXPECT_EQ(outcome.out, read_file(kExpected + "run.txt"));
  EXPECT_EQ(outcome.exit_status, 101);
  const std::string document = with_gcc_positions(read_file(xml));
  EXPECT_EQ(normalized(document), read_file(kExpected + "run.xml"));
  EXPECT_TRUE(python_accepts(
      "import sys, xml.dom.minidom\n"
      "suite = xml.dom.minidom.parseString(sys.stdin.buffer.read())"
      ".getElementsByTagName(\"testsuite\")[0]\n"
      "assert len(suite.getElementsByTagName(\"testcase\")) == 21\n",
      document));

  // Whatever the format of standard output, even junit.
  const Outcome junit = run_with({{"XML_OUTPUT_FILE", xml}, {"SUITE_BOOTSTRAP", "1"}},
                                 {"-Zunstable-options", "--format", "junit", "global"});
  EXPECT_EQ(junit.out, normalized(read_file(xml)));
  EXPECT_NE(junit.out.find("<testcase classname=\"fixture_outcomes\" name=\"global\""),
            std::string::npos);
}

TEST(TestRunnerEndToEnd, AnXmlOutputFileThatCannotBeWrittenFailsTheRun) {
  const TemporaryDirectory directory;
  struct Case {
    std::string path;
    std::string out;
    std::string err;
  };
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
    EXPECT_EQ(outcome.out, c.out) << c.path;
    EXPECT_EQ(outcome.err, c.err) << c.path;
    EXPECT_EQ(outcome.exit_status, 101);
  }
}

TEST(TestRunnerEndToEnd, ListingsAndTheExecutableWithoutCasesReadNoneOfTheVariables) {
  const TemporaryDirectory directory;
  const std::string status = directory.path("status");
  const std::string xml = directory.path("report.xml");
  const Environment malformed = {{"TEST_TOTAL_SHARDS", "x"},
                                 {"TEST_SHARD_INDEX", "9"},
                                 {"TEST_SHARD_STATUS_FILE", status},
                                 {"TESTBRIDGE_TEST_ONLY", "nothing matches this"},
                                 {"XML_OUTPUT_FILE", xml}};
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {executable_path(), {}},
      {executable_path(), {"--list"}},
      {FIXTURE_OUTCOMES, {"--list"}},
  };
  for (const auto& [executable, arguments] : cases) {
    const Outcome plain = run_with({}, arguments, executable);
    const Outcome outcome = run_with(malformed, arguments, executable);
    EXPECT_EQ(outcome.out, plain.out) << executable;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_FALSE(exists(status) || exists(xml)) << executable;
  }
}

}  // namespace
}  // namespace suite::testing
