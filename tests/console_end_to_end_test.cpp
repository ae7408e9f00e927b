// The console report and the process's handling of its descriptors, as a
// user of the executable sees them.

#include <cstdio>
#include <regex>
#include <sstream>
#include <sys/stat.h>

#include <suite/suite.hpp>

#include "test_support/test_files.hpp"
#include "tests/suite_process.hpp"

namespace console_end_to_end {
using namespace suite;
using namespace suite::testing;
namespace {

// The exact report of a run with no cases; the time is 0.00s because nothing runs.
constexpr std::string_view kRunReport =
    "\nrunning 0 tests\n\n"
    "test result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
    "finished in 0.00s\n\n";

// Added wherever the unstable gate or unstable options are used.
const std::pair<std::string, std::string> kBootstrap = {"SUITE_BOOTSTRAP", "1"};

Outcome run_with(std::vector<std::string> arguments,
                 std::vector<std::pair<std::string, std::string>> environment = {}) {
  Invocation invocation;
  invocation.arguments = std::move(arguments);
  invocation.environment = std::move(environment);
  return run(invocation);
}

SUITE_TEST(runs_report_zero_cases_whatever_the_selection_options) {
  // None of these options, including `-q` and the terse format, changes the report when no case is
  // selected.
  const std::vector<std::vector<std::string>> command_lines = {
      {},
      {"-q"},
      {"--format", "terse"},
      {"--format=pretty", "--color", "always"},
      {"--color", "never", "--no-capture", "--test-threads", "3"},
      {"--exact", "--skip", "a", "--ignored", "foo", "bar"},
      {"--include-ignored", "--bench", "--test"},
      {"-Zunstable-options", "--fail-fast", "--ensure-time", "--report-time",
       "--exclude-should-panic", "--force-run-in-process"},
  };
  for (const auto& arguments : command_lines) {
    const Outcome outcome = run_with(arguments, {kBootstrap});
    SUITE_CHECK(outcome.out == kRunReport, arguments, " reported:\n", outcome.out);
    SUITE_CHECK_EQ(outcome.err, "");
    SUITE_CHECK_EQ(outcome.exit_status, 0);
  }
}

SUITE_TEST(seeds_show_in_the_run_header) {
  const Outcome given = run_with({"-Zunstable-options", "--shuffle-seed", "7"}, {kBootstrap});
  // 35 is the length of "\nrunning 0 tests (shuffle seed: 7)\n": 1 + 15 + 18 + 1.
  SUITE_CHECK_EQ(given.out.substr(0, 35), "\nrunning 0 tests (shuffle seed: 7)\n");

  // The largest unsigned 64-bit value is accepted from the environment and printed unchanged.
  const Outcome largest =
      run_with({"-Zunstable-options"}, {kBootstrap, {"SUITE_SHUFFLE_SEED", "18446744073709551615"}});
  SUITE_CHECK(largest.out.starts_with("\nrunning 0 tests (shuffle seed: 18446744073709551615)\n"),
              "the report:\n", largest.out);

  // A seed drawn from the clock is the time in nanoseconds since 1970.
  const auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<unsigned long long>(t.tv_sec) * 1'000'000'000ull +
           static_cast<unsigned long long>(t.tv_nsec);
  };
  // The drawn seed must fall between two readings of the same clock taken around the run, which
  // shows it is that clock's time in nanoseconds.
  const unsigned long long before = now();
  const Outcome drawn = run_with({"-Zunstable-options", "--shuffle"}, {kBootstrap});
  const unsigned long long after = now();
  const std::string prefix = "\nrunning 0 tests (shuffle seed: ";
  SUITE_ASSERT(drawn.out.starts_with(prefix), "the report:\n", drawn.out);
  // stoull reads the digits and stops at ')'.
  const unsigned long long seed = std::stoull(drawn.out.substr(prefix.size()));
  SUITE_CHECK_GE(seed, before);
  SUITE_CHECK_LE(seed, after);
  SUITE_CHECK_EQ(drawn.exit_status, 0);
}

SUITE_TEST(show_output_adds_the_successes_block) {
  const Outcome outcome = run_with({"--show-output"});
  // With no cases, the "successes:" heading appears twice, each time followed by a blank line.
  SUITE_CHECK_EQ(outcome.out,
                 "\nrunning 0 tests\n\nsuccesses:\n\nsuccesses:\n\n"
                 "test result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
                 "finished in 0.00s\n\n");
}

SUITE_TEST(listings_write_the_count_line_or_nothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string_view out;
  };
  // A quiet or terse listing writes nothing when there are no cases, and the junit format lists
  // like the pretty one.
  const Case cases[] = {
      {{"--list"}, "0 tests, 0 benchmarks\n"},
      {{"--list", "--color", "always", "--show-output"}, "0 tests, 0 benchmarks\n"},
      {{"--list", "-Zunstable-options", "--format", "junit"}, "0 tests, 0 benchmarks\n"},
      {{"--list", "-q"}, ""},
      {{"--list", "--format", "terse"}, ""},
  };
  for (const Case& c : cases) {
    // A listing does not read the thread-count variable.
    const Outcome outcome = run_with(c.arguments, {kBootstrap, {"SUITE_TEST_THREADS", "0"}});
    SUITE_CHECK(outcome.out == c.out, c.arguments, " listed:\n", outcome.out);
    SUITE_CHECK_EQ(outcome.err, "");
    SUITE_CHECK_EQ(outcome.exit_status, 0);
  }
}

// The bytes of each write system call to descriptor 1, as strace shows them.
std::vector<std::string> traced_writes(const std::string& trace) {
  // The captured string is strace's escaped rendering, so a newline shows as backslash-n. This is
  // why the expectations below are raw strings.
  static const std::regex write_call(R"re(write\(1, "(.*)", [0-9]+\) += [0-9]+)re");
  std::vector<std::string> writes;
  std::istringstream lines(with_zero_elapsed_time(read_file(trace)));
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_match(line, match, write_call)) writes.push_back(match[1]);
  }
  return writes;
}

SUITE_TEST(each_piece_reaches_the_descriptor_in_its_own_write) {
  const TemporaryDirectory directory;
  const std::string trace = directory.path("writes.trace");
  const std::string strace = required_program("strace");
  Invocation invocation;
  // These strace options trace only write calls, drop signal lines and exit notes, print strings
  // of up to 1000 bytes so pieces are not cut, and write the trace to a file.
  invocation.wrapper = {strace, "-e", "trace=write", "-e", "signal=none", "-qq", "-s", "1000",
                        "-o", trace};
  const Outcome outcome = run(invocation);
  SUITE_ASSERT(outcome.exit_status == 0, "strace ended with ", outcome.exit_status, ":\n",
               outcome.err);
  // Even "ok" comes out in its own write, apart from "test result: " and the counts.
  SUITE_CHECK_EQ(
      traced_writes(trace),
      (std::vector<std::string>{R"(\nrunning 0 tests\n)", R"(\n)", "test result: ", "ok",
                                ". 0 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out",
                                "; finished in 0.00s", R"(\n\n)"}));
}

SUITE_TEST(failed_writes_are_reported_after_what_went_out) {
  struct Case {
    OutputTarget target;
    std::vector<std::string> arguments;
    std::string_view err;
  };
  // Running and listing fail with the same "when listing tests" text. The terse listing writes
  // nothing, so it never meets the full device and exits with 0.
  const Case cases[] = {
      {OutputTarget::broken_pipe, {},
       "error: io error when listing tests: Os { code: 32, kind: BrokenPipe, message: \"Broken "
       "pipe\" }\n"},
      {OutputTarget::broken_pipe, {"--list"},
       "error: io error when listing tests: Os { code: 32, kind: BrokenPipe, message: \"Broken "
       "pipe\" }\n"},
      {OutputTarget::full_device, {},
       "error: io error when listing tests: Os { code: 28, kind: StorageFull, message: \"No "
       "space left on device\" }\n"},
      {OutputTarget::full_device, {"--list"},
       "error: io error when listing tests: Os { code: 28, kind: StorageFull, message: \"No "
       "space left on device\" }\n"},
      // A terse listing writes nothing, so nothing can fail.
      {OutputTarget::full_device, {"--list", "-q"}, ""},
  };
  for (const Case& c : cases) {
    Invocation invocation;
    invocation.arguments = c.arguments;
    invocation.output = c.target;
    const Outcome outcome = run(invocation);
    SUITE_CHECK_EQ(outcome.err, c.err);
    // The status follows the expected text: 101 when an error is expected, 0 when standard error
    // should stay empty.
    SUITE_CHECK_EQ(outcome.exit_status, c.err.empty() ? 0 : 101);
  }
}

// A closed standard output is not treated as an error: the report is dropped, and the status stays
// 0.
SUITE_TEST(a_closed_standard_output_discards_the_report) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"--list"}}) {
    Invocation invocation;
    invocation.arguments = arguments;
    invocation.output = OutputTarget::closed;
    const Outcome outcome = run(invocation);
    SUITE_CHECK_EQ(outcome.err, "");
    SUITE_CHECK_EQ(outcome.exit_status, 0);
  }
}

namespace log_file {

SUITE_TEST(is_created_empty_and_the_report_is_unchanged) {
  const TemporaryDirectory directory;
  // The file starts with content, so the later empty read shows the file is truncated when the run
  // opens it.
  const std::string path = directory.file("run.log", "left over from before");
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{}, std::vector<std::string>{"--list"}}) {
    std::vector<std::string> arguments = {"--logfile", path};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const Outcome outcome = run_with(arguments);
    SUITE_CHECK_EQ(outcome.out,
                   extra.empty() ? std::string(kRunReport) : "0 tests, 0 benchmarks\n");
    // The warning has no trailing newline. The next test shows the following error written
    // directly after it.
    SUITE_CHECK_EQ(outcome.err, "warning: `--logfile` is deprecated");
    SUITE_CHECK_EQ(outcome.exit_status, 0);
    SUITE_CHECK_EQ(read_file(path), "");
  }
  // Confirms the file exists before removing it, so that the umask run below creates it afresh.
  struct stat status{};
  SUITE_ASSERT_EQ(stat(path.c_str(), &status), 0);
  std::remove(path.c_str());

  // A new file gets 0666 less the umask the child inherits.
  const mode_t umask_now = umask(022);
  const Outcome outcome = run_with({"--logfile", path});
  umask(umask_now);
  SUITE_ASSERT_EQ(outcome.exit_status, 0);
  SUITE_ASSERT_EQ(stat(path.c_str(), &status), 0);
  SUITE_CHECK_EQ(status.st_mode & 0777, 0644u);
}

SUITE_TEST(that_cannot_be_created_ends_the_program_before_any_report) {
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{}, std::vector<std::string>{"--list"}}) {
    // The parent directory does not exist, so opening fails with code 2. Nothing reaches standard
    // output, even for `--list`, because the log is opened before any report.
    std::vector<std::string> arguments = {"--logfile", "/nonexistent-directory/out.log"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const Outcome outcome = run_with(arguments);
    SUITE_CHECK_EQ(outcome.out, "");
    SUITE_CHECK_EQ(outcome.err,
                   "warning: `--logfile` is deprecatederror: io error when listing tests: Os { "
                   "code: 2, kind: NotFound, message: \"No such file or directory\" }\n");
    SUITE_CHECK_EQ(outcome.exit_status, 101);
  }
}

}  // namespace log_file

}  // namespace
}  // namespace console_end_to_end
