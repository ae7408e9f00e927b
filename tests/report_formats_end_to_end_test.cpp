// The `json` and `junit` reports as a program that reads the executable's
// standard output sees them.

#include <fstream>
#include <regex>

#include <suite/suite.hpp>

#include "test_support/test_files.hpp"
#include "tests/suite_process.hpp"

namespace report_formats_end_to_end {
using namespace suite;
using namespace suite::testing;
namespace {

// The started line of a json run over zero cases. The seed cases below write their own started
// line with "shuffle_seed" added, then append kOutcome.
const std::string kStarted = R"({ "type": "suite", "event": "started", "test_count": 0 })" "\n";
// "{seconds}" stands for the measured time, which varies from run to run.
const std::string kOutcome =
    R"({ "type": "suite", "event": "ok", "passed": 0, "failed": 0, "ignored": 0, )"
    R"("measured": 0, "filtered_out": 0, "exec_time": {seconds} })" "\n";
// A json run is exactly two lines, started then outcome. The strace case counts on seeing two
// write calls for it.
const std::string kJsonRun = kStarted + kOutcome;
// A json listing is also two lines: a discovery event, then the totals. It has neither a started
// line nor an outcome line.
const std::string kJsonListing =
    R"({ "type": "suite", "event": "discovery" })" "\n"
    R"({ "type": "suite", "event": "completed", "tests": 0, "benchmarks": 0, "total": 0, )"
    R"("ignored": 0 })" "\n";
// The whole junit document is a single line ending in a line feed, so one write call can carry all
// of it.
const std::string kJunitDocument =
    R"(<?xml version="1.0" encoding="UTF-8"?><testsuites><testsuite name="test" )"
    R"(package="test" id="0" errors="0" failures="0" tests="0" skipped="0" >)"
    R"(<system-out/><system-err/></testsuite></testsuites>)" "\n";
// What `--format junit --list` prints: the plain text listing, since the cases below expect no
// junit form for a listing.
const std::string kPrettyListing = "0 tests, 0 benchmarks\n";

// Runs the executable with the experimental gate open and `arguments`
// after it. TERM names a description the system has, so that colour would
// be possible wherever the output is a terminal.
Outcome run_gated(std::vector<std::string> arguments,
                  OutputTarget target = OutputTarget::pipe,
                  std::vector<std::string> wrapper = {}) {
  // The gate option always comes first, ahead of every caller argument, so it is in force whatever
  // those arguments ask for.
  Invocation invocation;
  invocation.arguments = {"-Zunstable-options"};
  invocation.arguments.insert(invocation.arguments.end(), arguments.begin(), arguments.end());
  invocation.environment = {{"SUITE_BOOTSTRAP", "1"}, {"TERM", "xterm-256color"}};
  // The target decides what descriptor 1 of the child is; the default pipe is what a program
  // reading standard output sees.
  invocation.output = target;
  invocation.wrapper = std::move(wrapper);
  return run(invocation);
}

// Whether `out` is `expected`, with seconds in positional notation (no
// exponent, no trailing zeros, no point for a whole number) where
// `expected` says "{seconds}".
bool matches(const std::string& out, const std::string& expected) {
  // Matches "0", "12", "0.5" and "3.25", but not "0.50", "1.", "01" or "1e-3": a fraction must end
  // in a non-zero digit, and a whole part has no leading zero.
  static const std::regex seconds(R"((0|[1-9][0-9]*)(\.[0-9]*[1-9])?)");
  const std::size_t hole = expected.find("{seconds}");
  if (hole == std::string::npos) return out == expected;
  const std::string_view before = std::string_view(expected).substr(0, hole);
  // 9 is the length of "{seconds}", so `after` is everything that follows the placeholder.
  const std::string_view after = std::string_view(expected).substr(hole + 9);
  // The size test demands at least one character between the fixed parts. The middle is then cut
  // out and must match whole. For example, an output ending in `"exec_time": 0.001 }` followed by
  // a line feed leaves "0.001", which matches.
  return out.size() > before.size() + after.size() && out.starts_with(before) &&
         out.ends_with(after) &&
         std::regex_match(out.substr(before.size(), out.size() - before.size() - after.size()),
                          seconds);
}

// Options that choose, order or time cases; with no case to act on, none
// of them changes a report.
const std::vector<std::vector<std::string>> kOptionsWithoutEffect = {
    {},
    {"foo", "bar"},
    {"--exact", "--skip", "a", "--ignored"},
    {"--show-output"},
    {"--report-time"},
    {"--ensure-time"},
    {"--no-capture"},
    {"--test-threads", "2"},
    {"--bench"},
    {"--color", "always"},
};

SUITE_TEST(options_without_cases_to_act_on_leave_the_reports_unchanged) {
  // Every option set in kOptionsWithoutEffect is tried once with each of the two formats, against
  // the text that format must give.
  const std::pair<std::string, const std::string*> formats[] = {{"json", &kJsonRun},
                                                                {"junit", &kJunitDocument}};
  for (const auto& [format, expected] : formats) {
    // `arguments` is a fresh copy on each pass, so the insert below leaves the shared option list
    // as it was.
    for (std::vector<std::string> arguments : kOptionsWithoutEffect) {
      // The format option goes in front, so free words such as "foo" and "bar" still come after
      // it.
      arguments.insert(arguments.begin(), {"--format", format});
      const Outcome outcome = run_gated(arguments);
      SUITE_CHECK(matches(outcome.out, *expected), arguments, " wrote\n", outcome.out,
                  "\ninstead of\n", *expected);
      SUITE_CHECK_EQ(outcome.err, "");
      SUITE_CHECK_EQ(outcome.exit_status, 0);
    }
  }
}

SUITE_TEST(seeds_terminals_and_listings_give_their_fixed_text) {
  struct Case {
    std::vector<std::string> arguments;
    OutputTarget target;
    std::string expected;
  };
  // Every case must leave standard error empty and exit with 0. A seed shows only in the json
  // started line; junit output is the same with or without shuffling.
  const Case cases[] = {
      {{"--format", "json", "--shuffle-seed", "7"}, OutputTarget::pipe,
       R"({ "type": "suite", "event": "started", "test_count": 0, "shuffle_seed": 7 })" "\n" +
           kOutcome},
      {{"--format", "json", "--shuffle-seed", "18446744073709551615"}, OutputTarget::pipe,
       R"({ "type": "suite", "event": "started", "test_count": 0, )"
       R"("shuffle_seed": 18446744073709551615 })" "\n" + kOutcome},
      {{"--format", "junit", "--shuffle-seed", "7"}, OutputTarget::pipe, kJunitDocument},
      {{"--format", "junit", "--shuffle"}, OutputTarget::pipe, kJunitDocument},
      // Neither format writes a control sequence, even to a colour terminal.
      {{"--format", "json", "--color", "always"}, OutputTarget::terminal, kJsonRun},
      {{"--format", "junit", "--color", "always"}, OutputTarget::terminal, kJunitDocument},
      {{"--format", "json", "--list"}, OutputTarget::pipe, kJsonListing},
      {{"--format", "json", "--list", "--color", "always", "foo", "--skip", "a"},
       OutputTarget::terminal, kJsonListing},
      // A junit listing is the pretty one.
      {{"--format", "junit", "--list"}, OutputTarget::pipe, kPrettyListing},
      {{"--format", "junit", "--list", "--color", "always"}, OutputTarget::terminal,
       kPrettyListing},
  };
  for (const Case& c : cases) {
    const Outcome outcome = run_gated(c.arguments, c.target);
    SUITE_CHECK(matches(outcome.out, c.expected), c.arguments, " wrote\n", outcome.out,
                "\ninstead of\n", c.expected);
    SUITE_CHECK_EQ(outcome.err, "");
    SUITE_CHECK_EQ(outcome.exit_status, 0);
  }
}

// /dev/full fails every write with errno 28. Whatever the format or listing mode, the run must end
// with this one error text on standard error and status 101.
SUITE_TEST(a_full_device_ends_the_report_with_its_error) {
  const std::vector<std::string> command_lines[] = {
      {"--format", "json"}, {"--format", "json", "--list"}, {"--format", "junit"}};
  for (const auto& arguments : command_lines) {
    const Outcome outcome = run_gated(arguments, OutputTarget::full_device);
    SUITE_CHECK(outcome.err ==
                    "error: io error when listing tests: Os { code: 28, kind: StorageFull, "
                    "message: \"No space left on device\" }\n",
                arguments, " wrote on standard error\n", outcome.err);
    SUITE_CHECK_EQ(outcome.exit_status, 101);
  }
}

// The bytes of each write system call to descriptor 1 in a trace that
// strace wrote with every byte in hexadecimal.
std::vector<std::string> traced_writes(const std::string& trace) {
  // Matches only a completed write to descriptor 1 whose buffer strace printed entirely as \xNN
  // escapes (its -xx option). The returned count may be any number.
  static const std::regex write_call(R"re(write\(1, "((?:\\x[0-9a-f]{2})*)", [0-9]+\) += [0-9]+)re");
  std::ifstream file(trace);
  std::vector<std::string> writes;
  for (std::string line; std::getline(file, line);) {
    std::smatch match;
    if (!std::regex_match(line, match, write_call)) continue;
    const std::string hex = match.str(1);
    std::string bytes;
    // Each byte takes four characters, "\xNN", so i steps by 4 and the two hex digits at i + 2 are
    // converted. For example, "\x7b\x0a" gives '{' and then a line feed.
    for (std::size_t i = 0; i < hex.size(); i += 4) {
      bytes += static_cast<char>(std::stoi(hex.substr(i + 2, 2), nullptr, 16));
    }
    writes.push_back(bytes);
  }
  return writes;
}

SUITE_TEST(each_json_line_and_the_whole_junit_document_take_one_write_call) {
  // Ends the case when strace is not on PATH; otherwise gives the full path that execve needs as
  // the wrapper's first word.
  const std::string strace = required_program("strace");
  struct Case {
    std::vector<std::string> arguments;
    std::size_t lines;
  };
  const Case cases[] = {
      {{"--format", "json"}, 2},
      {{"--format", "json", "--list"}, 2},
      {{"--format", "junit"}, 1},
  };
  const TemporaryDirectory directory;
  const std::string trace = directory.path("writes.trace");
  for (const Case& c : cases) {
    // Only write calls are traced, signal lines and attach messages are left out, every byte is
    // printed in hex, and strings up to 1000 bytes are shown whole, so a full line fits in one
    // record.
    const Outcome outcome = run_gated(c.arguments, OutputTarget::pipe,
                                      {strace, "-e", "trace=write", "-e", "signal=none", "-qq",
                                       "-xx", "-s", "1000", "-o", trace});
    // Under the wrapper this is strace's exit status, which reports the traced program's status.
    SUITE_ASSERT(outcome.exit_status == 0, "strace ended with ", outcome.exit_status, ":\n",
                 outcome.err);
    const std::vector<std::string> writes = traced_writes(trace);
    SUITE_ASSERT(writes.size() == c.lines, c.arguments, " took ", writes.size(),
                 " writes: ", writes);
    std::string joined;
    for (const std::string& bytes : writes) {
      // The first line feed must be the last byte, so each write holds exactly one complete line.
      SUITE_CHECK(bytes.find('\n') == bytes.size() - 1,
                  "a write of another line than one: ", writes);
      joined += bytes;
    }
    // The traced writes joined together must equal the captured output, so every byte of standard
    // output came through those calls.
    SUITE_CHECK_EQ(joined, outcome.out);
  }
}

SUITE_TEST(real_parsers_read_every_json_line_and_the_junit_document) {
  // The scripts reach python3 -c inside single quotes, which is why none of them contains a single
  // quote.
  required_program("python3");
  // Each line holds one object and the text ends with a line feed.
  const std::string json_lines =
      "import json, sys\n"
      "text = sys.stdin.read()\n"
      "assert text.endswith(\"\\n\")\n"
      "for line in text.splitlines():\n"
      "    assert isinstance(json.loads(line), dict)\n";
  const std::string junit_document =
      "import sys, xml.dom.minidom\n"
      "root = xml.dom.minidom.parseString(sys.stdin.buffer.read()).documentElement\n"
      "assert root.tagName == \"testsuites\"\n";
  struct Case {
    std::vector<std::string> arguments;
    const std::string* script;
  };
  const Case cases[] = {
      {{"--format", "json", "--shuffle-seed", "18446744073709551615"}, &json_lines},
      {{"--format", "json", "--list"}, &json_lines},
      {{"--format", "junit"}, &junit_document},
  };
  for (const Case& c : cases) {
    const Outcome outcome = run_gated(c.arguments);
    SUITE_ASSERT(outcome.exit_status == 0, c.arguments, " ended with ", outcome.exit_status, ":\n",
                 outcome.err);
    SUITE_CHECK(python_accepts(*c.script, outcome.out), "python3 refused\n", outcome.out);
  }
}

}  // namespace
}  // namespace report_formats_end_to_end
