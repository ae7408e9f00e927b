// Benchmarks measured under --bench, as a user or a tool reading the
// reports sees them: the layout of the figures, which cases run and how,
// failing benchmarks, every format and the time-limit variable.

#include <regex>
#include <sstream>

#include <suite/suite.hpp>

#include "test_support/test_files.hpp"
#include "tests/suite_process.hpp"

namespace bench_end_to_end {
using namespace suite;
using namespace suite::testing;
namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

// Measuring for 20 ms keeps every run short; how long measuring takes is
// the business of the unit tests, with a clock of their own.
const Environment kShortLimit = {{"SUITE_BENCH_TIME_LIMIT", "20"}};

// `text` with the figures of each measured benchmark written as {median},
// {deviation} and {n}, once they are checked: the median right-aligned in 11
// characters, both with "," between thousands, and the throughput 1024 *
// 1000 / the median, rounded down (the fixture's benchmarks that give their
// bytes handle 1024).
std::string with_placeholder_figures(const std::string& text) {
  // The figures follow "bench: " in a report line, and begin a log line.
  static const std::regex figures(
      R"((bench: |\n|^)( *)([0-9,]+) ns/iter \(\+/- ([0-9,]+)\)( = ([0-9]+) MB/s)?)");
  // A number grouped by thousands: one to three leading digits, then groups of exactly three after
  // each comma; "1,234,567" matches, "1234" and "12,34" do not.
  static const std::regex grouped("[0-9]{1,3}(,[0-9]{3})*");
  std::string result;
  auto rest = text.begin();
  // Walks the matches in order; rest marks where the previous match ended, so the text between
  // matches is copied unchanged.
  for (std::sregex_iterator match(text.begin(), text.end(), figures), end; match != end; ++match) {
    const std::string median = (*match)[3].str();
    // Group 2 is the padding and group 3 the median, and together they must fill 11 columns, e.g.
    // six spaces plus "1,234".
    SUITE_CHECK((*match)[2].length() + median.size() == 11u,
                "not 11 characters wide: ", (*match)[0].str());
    SUITE_CHECK(std::regex_match(median, grouped), "a median without groups of three: ", median);
    SUITE_CHECK(std::regex_match((*match)[4].str(), grouped),
                "a deviation without groups of three: ", (*match)[4].str());
    // Copies up to the padding, so the prefix in group 1 ("bench: ", a line feed or nothing) is
    // kept, while the padding goes with the figures.
    result.append(rest, (*match)[2].first);
    result += "{median} ns/iter (+/- {deviation})";
    if ((*match)[5].matched) {
      // Commas are dropped before parsing: a median of "1,024" becomes 1024, and the throughput
      // must be 1,024,000 / 1024 = 1000, with integer division rounding down.
      const std::uint64_t nanoseconds = std::stoull(std::regex_replace(median, std::regex(","), ""));
      SUITE_CHECK(std::stoull((*match)[6].str()) == 1'024'000 / nanoseconds,
                  "not the throughput of the median: ", (*match)[0].str());
      result += " = {n} MB/s";
    }
    rest = (*match)[0].second;
  }
  result.append(rest, text.end());
  // Thread ids differ from run to run, so the number in each failure header becomes {tid}.
  return std::regex_replace(result, std::regex(R"(' \([0-9]+\) failed at)"), "' ({tid}) failed at");
}

// Runs the benchmarks fixture with the experimental gate open, one test
// thread and nothing in the environment but `environment`; its output with
// the figures checked and written as placeholders.
Outcome run_benchmarks(const std::vector<std::string>& arguments,
                       Environment environment = kShortLimit) {
  Invocation invocation;
  invocation.executable = FIXTURE_BENCHMARKS;
  // The fixed flags come first and the caller's arguments after them.
  invocation.arguments = {"-Zunstable-options", "--test-threads", "1"};
  invocation.arguments.insert(invocation.arguments.end(), arguments.begin(), arguments.end());
  // The caller's environment replaces kShortLimit rather than adding to it; SUITE_BOOTSTRAP is
  // added either way.
  invocation.environment = std::move(environment);
  invocation.environment.emplace_back("SUITE_BOOTSTRAP", "1");
  Outcome outcome = run(invocation);
  // Only standard output gets placeholders; standard error is returned as it came.
  outcome.out = with_placeholder_figures(outcome.out);
  return outcome;
}

// The padding after each name lines the verdicts up with the longest name,
// a_test_whose_long_name_sets_the_width; only the benchmark that gives its bytes reports MB/s.
const std::string kCopiesLine =
    "test benches::copies_a_kibibyte                     ... bench: {median} ns/iter "
    "(+/- {deviation}) = {n} MB/s\n";
const std::string kDoesNothingLine =
    "test benches::does_nothing                          ... bench: {median} ns/iter "
    "(+/- {deviation})\n";
// Shared by the pretty and terse runs: two benchmarks fail, two cases are ignored (the plain test
// and the ignored benchmark) and two are measured, out of six.
const std::string kFailures =
    "\nfailures:\n\n"
    "---- benches::fails_in_its_closure stdout ----\n"
    "\nthread 'benches::fails_in_its_closure' ({tid}) failed at "
    "tests/fixtures/benchmarks.cpp:20:33:\nthe closure failed\n"
    "note: run with SUITE_BACKTRACE=1 to display a backtrace\n\n"
    "---- benches::never_iterates stdout ----\n"
    "note: the benchmark did not call Bencher::iter\n\n"
    "\nfailures:\n    benches::fails_in_its_closure\n    benches::never_iterates\n"
    "\ntest result: FAILED. 0 passed; 2 failed; 2 ignored; 2 measured; 0 filtered out; "
    "finished in 0.00s\n\n";

// Under --bench alone, a plain test is reported ignored, the two working benchmarks are measured,
// and two failing benchmarks make the run end with status 101.
SUITE_TEST(bench_measures_the_benchmarks_and_reports_the_tests_as_ignored) {
  const Outcome outcome = run_benchmarks({"--bench"});
  SUITE_CHECK_EQ(outcome.out,
                 "\nrunning 6 tests\n"
                 "test benches::a_test_whose_long_name_sets_the_width ... ignored\n" +
                     kCopiesLine + kDoesNothingLine +
                     "test benches::fails_in_its_closure                  ... FAILED\n"
                     "test benches::ignored                               ... ignored, too slow\n"
                     "test benches::never_iterates                        ... FAILED\n" +
                     kFailures);
  SUITE_CHECK_EQ(outcome.err, "");
  SUITE_CHECK_EQ(outcome.exit_status, 101);

  // terse writes a measured benchmark's whole line, and characters for the rest.
  const Outcome terse = run_benchmarks({"--bench", "-q"});
  // Terse mode prints single characters for the ignored and failed cases, so i comes first, then
  // the two measured lines, then F, i, F.
  SUITE_CHECK_EQ(terse.out,
                 "\nrunning 6 tests\ni" + kCopiesLine + kDoesNothingLine + "FiF" + kFailures);
}

SUITE_TEST(options_decide_which_cases_run_and_whether_benchmarks_are_measured) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> lines;
    std::string summary;
  };
  const std::string measured = "bench: {median} ns/iter (+/- {deviation})";
  // With --test as well, the plain test runs again and passes, so only the ignored benchmark
  // counts as ignored.
  const Case cases[] = {
      {{"--bench", "--test"},
       {"benches::a_test_whose_long_name_sets_the_width ok",
        "benches::copies_a_kibibyte " + measured + " = {n} MB/s",
        "benches::does_nothing " + measured, "benches::fails_in_its_closure FAILED",
        "benches::ignored ignored, too slow", "benches::never_iterates FAILED"},
       "FAILED. 1 passed; 2 failed; 1 ignored; 2 measured; 0 filtered out"},
      // Without --bench a benchmark runs its closure once, as a test.
      {{},
       {"benches::a_test_whose_long_name_sets_the_width ok", "benches::copies_a_kibibyte ok",
        "benches::does_nothing ok", "benches::fails_in_its_closure FAILED",
        "benches::ignored ignored, too slow", "benches::never_iterates ok"},
       "FAILED. 4 passed; 1 failed; 1 ignored; 0 measured; 0 filtered out"},
      {{"--bench", "--exact", "benches::does_nothing"},
       {"benches::does_nothing " + measured},
       "ok. 0 passed; 0 failed; 0 ignored; 1 measured; 5 filtered out"},
      {{"--bench", "--ignored"},
       {"benches::ignored " + measured},
       "ok. 0 passed; 0 failed; 0 ignored; 1 measured; 5 filtered out"},
  };
  // Reduces each result line to its name and verdict, without the padding, so the expected lines
  // need no column widths.
  static const std::regex line(R"(^test (\S+) +\.\.\. (.*)$)");
  for (const Case& c : cases) {
    const Outcome outcome = run_benchmarks(c.arguments);
    std::vector<std::string> lines;
    std::istringstream report(outcome.out);
    for (std::string text; std::getline(report, text);) {
      std::smatch match;
      if (std::regex_match(text, match, line)) lines.push_back(match[1].str() + " " + match[2].str());
    }
    SUITE_CHECK(lines == c.lines, c.arguments, " reported ", lines);
    // The summary is matched as a substring, since what comes before it differs from case to case.
    SUITE_CHECK(outcome.out.find("\ntest result: " + c.summary + "; finished in 0.00s\n") !=
                    std::string::npos,
                c.arguments, " reported\n", outcome.out);
    // Status 0 goes with an ok summary and 101 with a failed one.
    SUITE_CHECK_EQ(outcome.exit_status, c.summary.starts_with("ok") ? 0 : 101);
  }
}

SUITE_TEST(real_parsers_read_the_json_lines_and_the_junit_document) {
  required_program("python3");
  const Outcome json = run_benchmarks({"--bench", "--format", "json"});
  // Checks that only the two measured benchmarks emit bench events, in that order, with keys in
  // this order, non-negative integer figures and a throughput of 1024000 // median, and that the
  // summary counts match the pretty run.
  const std::string json_script =
      "import json, sys\n"
      "events = [json.loads(line) for line in sys.stdin]\n"
      "benches = {e[\"name\"]: e for e in events if e[\"type\"] == \"bench\"}\n"
      "assert list(benches) == [\"benches::copies_a_kibibyte\", \"benches::does_nothing\"]\n"
      "copies = benches[\"benches::copies_a_kibibyte\"]\n"
      "assert list(copies) == [\"type\", \"name\", \"median\", \"deviation\", \"mb_per_second\"]\n"
      "assert all(type(v) is int and v >= 0 for v in list(copies.values())[2:]), copies\n"
      "assert copies[\"mb_per_second\"] == 1024000 // copies[\"median\"], copies\n"
      "assert list(benches[\"benches::does_nothing\"])[2:] == [\"median\", \"deviation\"]\n"
      "failed = [e for e in events if e[\"type\"] == \"test\" and e.get(\"event\") == \"failed\"]\n"
      "assert [e.get(\"message\") for e in failed] == [\n"
      "    None, \"the benchmark did not call Bencher::iter\"], failed\n"
      "counts = [events[-1][k] for k in (\"passed\", \"failed\", \"ignored\", \"measured\")]\n"
      "assert counts == [0, 2, 2, 2], events[-1]\n";
  SUITE_CHECK(python_accepts(json_script, json.out), "python3 refused\n", json.out);

  const Outcome junit = run_benchmarks({"--bench", "--format", "junit"});
  // In JUnit all six cases appear; the measured ones have no child elements and a positive time,
  // and there are two failures and two skips as in the pretty run.
  const std::string junit_script =
      "import sys, xml.dom.minidom\n"
      "suite = xml.dom.minidom.parseString(sys.stdin.buffer.read())"
      ".getElementsByTagName(\"testsuite\")[0]\n"
      "cases = {c.getAttribute(\"name\"): c for c in suite.getElementsByTagName(\"testcase\")}\n"
      "assert len(cases) == int(suite.getAttribute(\"tests\")) == 6\n"
      "for name in (\"copies_a_kibibyte\", \"does_nothing\"):\n"
      "    assert not cases[name].hasChildNodes()\n"
      "    assert float(cases[name].getAttribute(\"time\")) > 0\n"
      "assert len(suite.getElementsByTagName(\"failure\")) == 2\n"
      "assert len(suite.getElementsByTagName(\"skipped\")) == 2\n";
  SUITE_CHECK(python_accepts(junit_script, junit.out), "python3 refused\n", junit.out);
}

SUITE_TEST(the_log_file_shows_the_figures) {
  // The directory, and the log in it, is removed when the test ends.
  const TemporaryDirectory directory;
  const std::string log = directory.path("benches.log");
  SUITE_CHECK_EQ(run_benchmarks({"--bench", "--logfile", log}).exit_status, 101);
  // The log puts the figures first on a line, which is what the line-feed and start-of-text
  // alternatives of the figures pattern match; the other lines go through unchanged.
  SUITE_CHECK_EQ(with_placeholder_figures(read_file(log)),
                 "ignored benches::a_test_whose_long_name_sets_the_width\n"
                 "{median} ns/iter (+/- {deviation}) = {n} MB/s benches::copies_a_kibibyte\n"
                 "{median} ns/iter (+/- {deviation}) benches::does_nothing\n"
                 "failed benches::fails_in_its_closure\n"
                 "ignored: too slow benches::ignored\n"
                 "failed: the benchmark did not call Bencher::iter benches::never_iterates\n");
}

SUITE_TEST(the_time_limit_variable_is_read_only_when_a_benchmark_is_measured) {
  // Zero, text, empty and negative values must each be rejected.
  for (const std::string value : {"0", "abc", "", "-5"}) {
    const Outcome outcome = run_benchmarks({"--bench"}, {{"SUITE_BENCH_TIME_LIMIT", value}});
    // The bad value stops the run in the main thread before any report, so nothing reaches
    // standard output.
    SUITE_CHECK_EQ(outcome.out, "");
    // Thread id and source position vary, so both are replaced before comparing.
    SUITE_CHECK_EQ(std::regex_replace(outcome.err, std::regex(R"(\([0-9]+\) failed at \S+:)"),
                                      "({tid}) failed at {position}:"),
                   "\nthread 'main' ({tid}) failed at {position}:\nSUITE_BENCH_TIME_LIMIT is `" +
                       value +
                       "`, should be a positive number of milliseconds.\n"
                       "note: run with SUITE_BACKTRACE=1 to display a backtrace\n");
    SUITE_CHECK_EQ(outcome.exit_status, 101);
  }
  // Runs that measure nothing: no --bench, only a plain test, only an ignored benchmark, or a
  // listing; there the invalid limit 0 must go unread and the run succeed.
  const std::vector<std::vector<std::string>> not_measuring = {
      {"--exact", "benches::does_nothing"},
      {"--bench", "--exact", "benches::a_test_whose_long_name_sets_the_width"},
      {"--bench", "--exact", "benches::ignored"},
      {"--bench", "--list"},
  };
  for (const auto& arguments : not_measuring) {
    const Outcome outcome = run_benchmarks(arguments, {{"SUITE_BENCH_TIME_LIMIT", "0"}});
    SUITE_CHECK(outcome.err.empty(), arguments, " wrote on standard error\n", outcome.err);
    SUITE_CHECK(outcome.exit_status == 0, arguments, " ended with ", outcome.exit_status);
  }
}

}  // namespace
}  // namespace bench_end_to_end
