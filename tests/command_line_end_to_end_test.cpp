// Command lines and environments that the executable refuses or stops on:
// the bytes on standard error, nothing on standard output, status 101.

#include <regex>
#include <unistd.h>

#include <suite/suite.hpp>

#include "test_support/test_files.hpp"
#include "tests/suite_process.hpp"

namespace command_line_end_to_end {
using namespace suite;
using namespace suite::testing;
namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

// The first test shows `-Z unstable-options` refused when given alone, so this pair goes into the
// environment of every case below that passes `-Zunstable-options`.
const std::pair<std::string, std::string> kBootstrap = {"SUITE_BOOTSTRAP", ""};

// Runs an Invocation that sets only the arguments, the extra environment and the working
// directory; every other field keeps its default.
Outcome run_with(std::vector<std::string> arguments, Environment environment = {},
                 std::string working_directory = "") {
  Invocation invocation;
  invocation.arguments = std::move(arguments);
  invocation.environment = std::move(environment);
  invocation.working_directory = std::move(working_directory);
  return run(invocation);
}

// The fatal error report for `message` with the backtrace note, as the main
// thread writes it from a source file of the suite.
std::string fatal_report_pattern(const std::string& message) {
  // Escapes each regex metacharacter in `message` so that the message matches literally. `$&` in
  // the replacement stands for the matched character, so "integer." becomes "integer\." and "`0`"
  // stays as it is.
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  // Thread ids, the source path and the line and column vary, so they are matched as classes. The
  // literal newline at the start and the note at the end must still match exactly, because callers
  // use regex_match on the whole of standard error.
  return "\nthread 'main' \\([0-9]+\\) failed at [a-z_]+/[a-z_]+\\.cpp:[0-9]+:[0-9]+:\n" +
         std::regex_replace(message, special, R"(\$&)") +
         "\nnote: run with SUITE_BACKTRACE=1 to display a backtrace\n";
}

SUITE_TEST(rejections_go_to_standard_error_only) {
  struct Case {
    std::vector<std::string> arguments;
    std::string_view err;
  };
  // Each row holds a command line and the exact standard error it must produce. With `--bogus
  // --help`, the unknown option wins over help. `-help` is read as a group of short flags, so the
  // report names 'e'. In the last row `--logfile` comes before the bad `--color`.
  const Case cases[] = {
      {{"--bogus", "--help"}, "error: Unrecognized option: 'bogus'\n"},
      {{"-help"}, "error: Unrecognized option: 'e'\n"},
      {{"-q", "--quiet"}, "error: Option 'quiet' given more than once\n"},
      {{"--color"}, "error: Argument to option 'color' missing\n"},
      {{"--format", "json"},
       "error: The \"json\" format is only accepted on the nightly compiler with -Z "
       "unstable-options\n"},
      {{"-Z", "unstable-options"},
       "error: the option `Z` is only accepted on the nightly compiler\n"},
      {{"--logfile", "unused.log", "--color", "bad"},
       "error: argument for --color must be auto, always, or never (was bad)\n"},
  };
  // The run works inside this directory, so the relative `unused.log` would land here and can be
  // looked for afterwards.
  const TemporaryDirectory directory;
  for (const Case& c : cases) {
    const Outcome outcome = run_with(c.arguments, {}, directory.path(""));
    SUITE_CHECK_EQ(outcome.out, "");
    SUITE_CHECK_EQ(outcome.err, c.err);
    SUITE_CHECK_EQ(outcome.exit_status, 101);
  }
  // access fails when the file is absent. This shows that the bad `--color` value was refused
  // before the log file was opened.
  SUITE_CHECK_NE(access(directory.path("unused.log").c_str(), F_OK), 0);
}

SUITE_TEST(malformed_environment_values_are_fatal_when_read) {
  struct Case {
    std::vector<std::string> arguments;
    Environment environment;
    std::string message;
  };
  // Asking for time reports is what makes the executable read the SUITE_TIME_* variables in the
  // cases that use this.
  const std::vector<std::string> report_time = {"-Zunstable-options", "--report-time"};
  // The rows show several rules. A value of "1,2,3" is split at the first comma, so the message
  // quotes "2,3". A lone "," leaves an empty number. "200,100" puts the warn time above the
  // critical time. An empty thread count is refused even under `-q`.
  const Case cases[] = {
      {{}, {{"SUITE_TEST_THREADS", "0"}},
       "SUITE_TEST_THREADS is `0`, should be a positive integer."},
      {{}, {{"SUITE_TEST_THREADS", "abc"}},
       "SUITE_TEST_THREADS is `abc`, should be a positive integer."},
      {{"-q"}, {{"SUITE_TEST_THREADS", ""}},
       "SUITE_TEST_THREADS is ``, should be a positive integer."},
      {{"-Zunstable-options"}, {kBootstrap, {"SUITE_SHUFFLE_SEED", "x"}},
       "SUITE_SHUFFLE_SEED is `x`, should be a number."},
      {report_time, {kBootstrap, {"SUITE_TIME_UNIT", "100"}},
       "Duration variable SUITE_TIME_UNIT expected to have 2 numbers separated by comma, but "
       "got 100"},
      {report_time, {kBootstrap, {"SUITE_TIME_INTEGRATION", ","}},
       "Duration value in variable SUITE_TIME_INTEGRATION is expected to be a number, but got "},
      {report_time, {kBootstrap, {"SUITE_TIME_DOC", "1,2,3"}},
       "Duration value in variable SUITE_TIME_DOC is expected to be a number, but got 2,3"},
      {report_time, {kBootstrap, {"SUITE_TIME_UNIT", "200,100"}},
       "Test execution warn time should be less or equal to the critical time"},
      // The variables are read in the order unit, integration, documentation.
      {{"-Zunstable-options", "--ensure-time"},
       {kBootstrap, {"SUITE_TIME_DOC", "x"}, {"SUITE_TIME_UNIT", "y"}},
       "Duration variable SUITE_TIME_UNIT expected to have 2 numbers separated by comma, but "
       "got y"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = run_with(c.arguments, c.environment);
    SUITE_CHECK_EQ(outcome.out, "");
    // The pattern is built per case from the literal message, and the failure text shows both the
    // expected message and what was actually written.
    SUITE_CHECK(std::regex_match(outcome.err, std::regex(fatal_report_pattern(c.message))),
                "not the report of `", c.message, "`:\n", outcome.err);
    SUITE_CHECK_EQ(outcome.exit_status, 101);
  }
}

// None of these command lines reaches the malformed variables. `--list` and `--help` run no cases,
// `--test-threads 1` overrides SUITE_TEST_THREADS, and without `-Zunstable-options` the seed and
// time variables are not read.
SUITE_TEST(variables_that_are_not_read_cannot_fail) {
  const std::vector<std::vector<std::string>> command_lines = {
      {"--list"}, {"--test-threads", "1"}, {"--help"}};
  for (const auto& arguments : command_lines) {
    const Outcome outcome =
        run_with(arguments, {{"SUITE_TEST_THREADS", "0"}, {"SUITE_SHUFFLE_SEED", "x"},
                             {"SUITE_TIME_UNIT", "bad"}});
    // Standard output is left unchecked, because a listing and the help text differ.
    SUITE_CHECK_EQ(outcome.err, "");
    SUITE_CHECK_EQ(outcome.exit_status, 0);
  }
}

SUITE_TEST(arguments_that_are_not_utf8_are_fatal) {
  struct Case {
    std::vector<std::string> arguments;
    std::string program_name;
    std::string message;
  };
  const Case cases[] = {
      {{"\xFF"}, "", R"(could not convert argument to text: "\xFF")"},
      {{"--list", "ok", "a\"b\\\n\t\xC3(\x01"}, "",
       R"(could not convert argument to text: "a\"b\\\n\t\xC3(\u{1}")"},
      // The program name is an argument too, and is checked first.
      {{"\xFF"}, "suite\xE2\x82", R"(could not convert argument to text: "suite\xE2\x82")"},
  };
  for (const Case& c : cases) {
    Invocation invocation;
    invocation.arguments = c.arguments;
    // In the third row both the program name and the argument are bad, and only the program name
    // is reported.
    invocation.program_name = c.program_name;
    const Outcome outcome = run(invocation);
    SUITE_CHECK_EQ(outcome.out, "");
    // The raw message contains backslashes, which the pattern escapes. So `\xFF` is matched as
    // four literal characters, not as a regex escape.
    SUITE_CHECK(std::regex_match(outcome.err, std::regex(fatal_report_pattern(c.message))),
                "not the report of `", c.message, "`:\n", outcome.err);
    SUITE_CHECK_EQ(outcome.exit_status, 101);
  }
}

// Both runs use the same bad argument just to reach the fatal report, and differ only in
// SUITE_BACKTRACE.
SUITE_TEST(the_backtrace_variable_replaces_the_note_with_a_backtrace) {
  const Outcome with = run_with({"\xFF"}, {{"SUITE_BACKTRACE", "1"}});
  SUITE_CHECK_EQ(with.err.find("note: run with"), std::string::npos);
  SUITE_CHECK(with.err.find("stack backtrace:\n") != std::string::npos, "standard error:\n",
              with.err);
  SUITE_CHECK_EQ(with.exit_status, 101);

  // A value of "0" behaves like leaving the variable unset: the note is printed instead of a
  // backtrace.
  const Outcome zero = run_with({"\xFF"}, {{"SUITE_BACKTRACE", "0"}});
  SUITE_CHECK_NE(zero.err.find("note: run with SUITE_BACKTRACE=1 to display a backtrace\n"),
                 std::string::npos);
}

}  // namespace
}  // namespace command_line_end_to_end
