/*
 * Tests read_command_line end to end with the process environment under control. A helper clears
 * every variable that the command line reads, sets those that a case names, and puts the program
 * name in front. One test pins the defaults. A table checks that each accepted line changes
 * exactly the expected RunOptions fields, and another checks that refusals come in step order with
 * their exact messages. A guard clears the variables around each test so that none leaks into
 * other tests of the process.
 */
#include "command_line/command_line.hpp"

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <suite/suite.hpp>
#include <utility>

namespace command_line {
using namespace suite;
namespace {

using Environment = std::initializer_list<std::pair<const char*, const char*>>;

// Every variable that the command line may read; one missing here could carry a value from the
// caller's environment into a case.
constexpr const char* kVariables[] = {
    "SUITE_BOOTSTRAP", "SUITE_NOCAPTURE",  "SUITE_SHUFFLE",       "SUITE_SHUFFLE_SEED",
    "SUITE_TEST_THREADS", "SUITE_TIME_UNIT", "SUITE_TIME_INTEGRATION", "SUITE_TIME_DOC",
};

// Works on the process-wide environment, so it affects anything else in the process that reads
// these variables.
void clear_variables() {
  for (const char* name : kVariables) unsetenv(name);
}

// Unsets the variables that the command line reads when a case starts and
// again when it ends, so that none reaches past its case.
struct ClearedVariables {
  // Clears on entry, so a variable from the caller's environment cannot affect the test's first
  // case.
  ClearedVariables() { clear_variables(); }
  // Clears again on exit, so the last case's variables are gone after the test.
  ~ClearedVariables() { clear_variables(); }
  // Not copyable: one guard per test, tied to its scope.
  ClearedVariables(const ClearedVariables&) = delete;
  ClearedVariables& operator=(const ClearedVariables&) = delete;
};

// Reads the command line "suite args..." with only the variables of
// `environment` set among those that it reads.
CommandLineOutcome read(std::initializer_list<std::string_view> args,
                        Environment environment = {}) {
  // Cleared before each case, so a table row never inherits the previous row's variables.
  clear_variables();
  // setenv overwrites, so a name listed twice takes its later value.
  for (const auto& [name, value] : environment) setenv(name, value, 1);
  // "suite" stands where read_command_line expects the program name and drops it.
  std::vector<std::string_view> arguments{"suite"};
  arguments.insert(arguments.end(), args);
  return read_command_line(arguments);
}

// An empty value: only the variable's presence opens the gate, and "1" also works.
constexpr std::pair<const char*, const char*> kBootstrap = {"SUITE_BOOTSTRAP", ""};

// Builds a band from millisecond counts; 1500 ms becomes {1 s, 500'000'000 ns} and 123456 ms
// becomes {123 s, 456'000'000 ns}.
TimeBand band(std::uint64_t warn_ms, std::uint64_t critical_ms) {
  const auto duration = [](std::uint64_t ms) {
    // The remainder is at most 999, so the nanoseconds stay under 999'000'000 and fit in 32 bits.
    return Duration{ms / 1000, static_cast<std::uint32_t>(ms % 1000 * 1'000'000)};
  };
  return {duration(warn_ms), duration(critical_ms)};
}

SUITE_TEST(no_arguments_accepts_every_default) {
  // Held for the whole test, so the variables set by read are removed when it ends.
  const ClearedVariables cleared;
  const CommandLineOutcome outcome = read({});
  SUITE_ASSERT(std::holds_alternative<Accepted>(outcome), std::get<Rejected>(outcome).message);
  const RunOptions& options = std::get<Accepted>(outcome).options;
  // Comparing with RunOptions{} shows that nothing changed; the next checks pin what those
  // defaults are.
  SUITE_CHECK(options == RunOptions{});
  SUITE_CHECK_EQ(options.report_format, ReportFormat::pretty);
  SUITE_CHECK_EQ(options.color_mode, ColorMode::automatic);
  SUITE_CHECK(options.include_tests);

  // An empty argument list is a command line without arguments.
  SUITE_CHECK(std::get<Accepted>(read_command_line({})).options == RunOptions{});
}

// Each row lists only the fields that should differ from a default RunOptions; an empty lambda
// means the defaults.
SUITE_TEST(accepted_options_set_their_fields) {
  const ClearedVariables cleared;
  struct Case {
    std::initializer_list<std::string_view> args;
    Environment environment;
    // Applied to a default RunOptions to build the expected value.
    std::function<void(RunOptions&)> expect;
  };
  // SUITE_NOCAPTURE set to empty or "false" sets no_capture, while "0" and the next value leave it
  // off. The gated rows need both -Z and the bootstrap variable. Without the gate, the shuffle and
  // seed variables are ignored, even a malformed seed.
  const Case cases[] = {
      {{"--list"}, {}, [](RunOptions& o) { o.list_only = true; }},
      {{"foo", "--exact", "bar"}, {}, [](RunOptions& o) {
         // Free arguments before and after --exact are kept together, in order.
         o.name_filters = {"foo", "bar"};
         o.exact_match = true;
       }},
      {{"--", "--list", "-"}, {}, [](RunOptions& o) { o.name_filters = {"--list", "-"}; }},
      {{"--skip", "a", "--skip", "b"}, {}, [](RunOptions& o) { o.skip_filters = {"a", "b"}; }},
      {{"--include-ignored"}, {}, [](RunOptions& o) { o.ignored_mode = IgnoredMode::include; }},
      {{"--ignored"}, {}, [](RunOptions& o) { o.ignored_mode = IgnoredMode::only; }},
      {{"--bench"}, {}, [](RunOptions& o) {
         // --bench alone drops tests; the next row shows --test keeping them.
         o.measure_benchmarks = true;
         o.include_tests = false;
       }},
      {{"--bench", "--test"}, {}, [](RunOptions& o) { o.measure_benchmarks = true; }},
      {{"--test"}, {}, [](RunOptions&) {}},
      {{"--logfile", "out.log"}, {}, [](RunOptions& o) { o.log_path = "out.log"; }},
      {{"--no-capture"}, {}, [](RunOptions& o) { o.no_capture = true; }},
      {{"--nocapture", "--no-capture"}, {}, [](RunOptions& o) { o.no_capture = true; }},
      {{}, {{"SUITE_NOCAPTURE", ""}}, [](RunOptions& o) { o.no_capture = true; }},
      {{}, {{"SUITE_NOCAPTURE", "false"}}, [](RunOptions& o) { o.no_capture = true; }},
      {{}, {{"SUITE_NOCAPTURE", "0"}}, [](RunOptions&) {}},
      {{}, {{"SUITE_NOCAPTURE", "\xFF"}}, [](RunOptions&) {}},
      {{"--test-threads", "+4"}, {}, [](RunOptions& o) { o.thread_count = 4; }},
      {{"--test-threads=18446744073709551615"}, {}, [](RunOptions& o) {
         // The largest 64-bit value is accepted as a thread count.
         o.thread_count = UINT64_MAX;
       }},
      {{"--color", "always"}, {}, [](RunOptions& o) { o.color_mode = ColorMode::always; }},
      {{"--color=never"}, {}, [](RunOptions& o) { o.color_mode = ColorMode::never; }},
      {{"--color", "auto"}, {}, [](RunOptions&) {}},
      {{"-q"}, {}, [](RunOptions& o) { o.report_format = ReportFormat::terse; }},
      {{"--format", "terse"}, {}, [](RunOptions& o) { o.report_format = ReportFormat::terse; }},
      {{"-q", "--format", "pretty"}, {}, [](RunOptions&) {}},
      {{"--show-output"}, {}, [](RunOptions& o) { o.show_output = true; }},
      // The experimental gate and what it opens.
      {{"-Z", "unstable-options"}, {kBootstrap}, [](RunOptions&) {}},
      {{"-Zunstable-options"}, {{"SUITE_BOOTSTRAP", "1"}}, [](RunOptions&) {}},
      {{"--Z=unstable-options", "--format", "json"}, {kBootstrap}, [](RunOptions& o) {
         // "--Z=" is the long spelling of the one-character -Z and opens the gate the same way.
         o.report_format = ReportFormat::json;
       }},
      {{"-Zunstable-options", "-q", "--format=junit"}, {kBootstrap}, [](RunOptions& o) {
         // --format after -q wins, since the format step runs after the flags.
         o.report_format = ReportFormat::junit;
       }},
      {{"-Zunstable-options", "--force-run-in-process", "--exclude-should-panic", "--fail-fast"},
       {kBootstrap}, [](RunOptions& o) {
         o.force_in_process = true;
         o.exclude_must_fail = true;
         o.stop_on_first_failure = true;
       }},
      {{"-Zunstable-options", "--shuffle"}, {kBootstrap}, [](RunOptions& o) { o.shuffle_order = true; }},
      {{"-Zunstable-options"}, {kBootstrap, {"SUITE_SHUFFLE", "yes"}}, [](RunOptions& o) {
         // With the gate open, SUITE_SHUFFLE="yes" turns shuffling on; the next row shows "0"
         // leaving it off.
         o.shuffle_order = true;
       }},
      {{"-Zunstable-options"}, {kBootstrap, {"SUITE_SHUFFLE", "0"}}, [](RunOptions&) {}},
      {{}, {{"SUITE_SHUFFLE", "1"}, {"SUITE_SHUFFLE_SEED", "x"}}, [](RunOptions&) {}},
      {{"-Zunstable-options", "--shuffle-seed", "0"}, {kBootstrap}, [](RunOptions& o) {
         // A seed of 0 is accepted, unlike a thread count of 0.
         o.order_seed = 0;
       }},
      {{"-Zunstable-options", "--shuffle-seed=18446744073709551615"},
       {kBootstrap, {"SUITE_SHUFFLE_SEED", "x"}}, [](RunOptions& o) { o.order_seed = UINT64_MAX; }},
      {{"-Zunstable-options"}, {kBootstrap, {"SUITE_SHUFFLE_SEED", "+7"}}, [](RunOptions& o) {
         // With no --shuffle-seed, the variable is parsed, and "+7" gives 7.
         o.order_seed = 7;
       }},
      {{"-Zunstable-options", "--report-time"}, {kBootstrap}, [](RunOptions& o) {
         // With --report-time alone and no time variables, the bands take these default values and
         // the last field is true.
         o.time_limits = TimeLimits{false, band(50, 100), band(500, 1000), band(500, 1000), true};
       }},
      {{"-Zunstable-options", "--ensure-time"},
       {kBootstrap, {"SUITE_TIME_UNIT", "100,100"}, {"SUITE_TIME_DOC", "1,123456"}},
       [](RunOptions& o) {
         // "100,100" sets the first band to 100 and 100 ms, and "1,123456" sets the third to 1 and
         // 123456 ms. The band with no variable keeps its default of 500 and 1000.
         o.time_limits = TimeLimits{true, band(100, 100), band(500, 1000), band(1, 123456)};
       }},
      // Time variables are read only for --report-time and --ensure-time.
      {{"-Zunstable-options"}, {kBootstrap, {"SUITE_TIME_UNIT", "100"}}, [](RunOptions&) {}},
      // The thread-count variable is not read while the command line is.
      {{}, {{"SUITE_TEST_THREADS", "0"}}, [](RunOptions&) {}},
  };
  for (const Case& c : cases) {
    const CommandLineOutcome outcome = read(c.args, c.environment);
    std::string shown;
    // Joins the arguments into one string so that a failing row names its command line.
    for (std::string_view arg : c.args) (shown += arg) += ' ';
    SUITE_ASSERT(std::holds_alternative<Accepted>(outcome), shown, "-> ",
                 std::get<Rejected>(outcome).message);
    RunOptions expected;
    // The expected value starts from the defaults, so only the listed fields change.
    c.expect(expected);
    // The whole RunOptions is compared, so a stray change in any field fails the row.
    SUITE_CHECK(std::get<Accepted>(outcome).options == expected, shown,
                "-> options other than expected");
  }
}

// Each row shows one step refusing before a later step could.
SUITE_TEST(rejections_come_in_step_order) {
  const ClearedVariables cleared;
  struct Case {
    std::initializer_list<std::string_view> args;
    Environment environment;
    std::string_view message;
  };
  // "--help --bogus" shows that split errors come before help. "--include-ignored --ignored
  // --test-threads 0" shows the ignored check before the thread count. "--format json --color bad"
  // shows the color step before the format step. 18446744073709551616 is one past the largest
  // 64-bit value and overflows. With --logfile, a refusal still happens and no warning is printed.
  const Case cases[] = {
      {{"--help", "--bogus"}, {}, "Unrecognized option: 'bogus'"},
      {{"-Z", "unstable-options"}, {}, "the option `Z` is only accepted on the nightly compiler"},
      {{"-Z", "foo"}, {kBootstrap}, "Unrecognized option to `Z`"},
      {{"-Z=unstable-options"}, {kBootstrap}, "Unrecognized option to `Z`"},
      {{"--fail-fast", "--shuffle"}, {},
       "The \"fail-fast\" flag is only accepted on the nightly compiler with -Z unstable-options"},
      {{"--ensure-time", "--report-time"}, {},
       "The \"report-time\" flag is only accepted on the nightly compiler with -Z unstable-options"},
      {{"--exclude-should-panic", "--force-run-in-process"}, {},
       "The \"force-run-in-process\" flag is only accepted on the nightly compiler with -Z "
       "unstable-options"},
      {{"--shuffle", "--shuffle-seed", "x"}, {},
       "The \"shuffle\" flag is only accepted on the nightly compiler with -Z unstable-options"},
      {{"--shuffle-seed", "abc"}, {},
       "The \"shuffle-seed\" option is only accepted on the nightly compiler with -Z "
       "unstable-options"},
      {{"-Zunstable-options", "--shuffle-seed", "abc"}, {kBootstrap},
       "argument for --shuffle-seed must be a number (error: invalid digit found in string)"},
      {{"-Zunstable-options", "--shuffle-seed="}, {kBootstrap},
       "argument for --shuffle-seed must be a number (error: cannot parse integer from empty "
       "string)"},
      {{"--include-ignored", "--ignored", "--test-threads", "0"}, {},
       "the options --include-ignored and --ignored are mutually exclusive"},
      {{"--test-threads", "0"}, {}, "argument for --test-threads must not be 0"},
      {{"--test-threads", "00"}, {}, "argument for --test-threads must not be 0"},
      {{"--test-threads", "+0"}, {}, "argument for --test-threads must not be 0"},
      {{"--test-threads="}, {},
       "argument for --test-threads must be a number > 0 (error: cannot parse integer from empty "
       "string)"},
      {{"--test-threads", "-1"}, {},
       "argument for --test-threads must be a number > 0 (error: invalid digit found in string)"},
      {{"--test-threads", "18446744073709551616"}, {},
       "argument for --test-threads must be a number > 0 (error: number too large to fit in "
       "target type)"},
      {{"--color="}, {}, "argument for --color must be auto, always, or never (was )"},
      {{"--color", "Auto"}, {}, "argument for --color must be auto, always, or never (was Auto)"},
      {{"--format", "json", "--color", "bad"}, {},
       "argument for --color must be auto, always, or never (was bad)"},
      {{"--format", "--list"}, {},
       "argument for --format must be pretty, terse, json or junit (was --list)"},
      {{"-q", "--format", "json"}, {},
       "The \"json\" format is only accepted on the nightly compiler with -Z unstable-options"},
      {{"--format=junit"}, {{"SUITE_BOOTSTRAP", "1"}},
       "The \"junit\" format is only accepted on the nightly compiler with -Z unstable-options"},
      {{"--logfile", "out.log", "--color", "bad"}, {},
       "argument for --color must be auto, always, or never (was bad)"},
  };
  for (const Case& c : cases) {
    const CommandLineOutcome outcome = read(c.args, c.environment);
    // Asserting first means the Rejected alternative is read only from a refusal.
    SUITE_ASSERT(std::holds_alternative<Rejected>(outcome),
                 "accepted what should fail with: ", c.message);
    SUITE_CHECK_EQ(std::get<Rejected>(outcome).message, c.message);
  }
}

}  // namespace
}  // namespace command_line
