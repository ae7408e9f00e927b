// The parts of the json and junit reports that only a table with cases, or
// a run with failures, would reach: the executable's own empty table never
// shows them.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <suite/suite.hpp>

#include "platform/utf8.hpp"
#include "report/json_report_writer.hpp"
#include "report/junit_report_writer.hpp"
#include "test_support/standard_output_capture.hpp"

namespace report_formats {
using namespace suite;
namespace {

// What `event` wrote to standard output, read through a pipe that stands in
// for descriptor 1 while it runs; `succeeded` tells whether it returned
// success.
std::string output_of(const std::function<bool()>& event, bool& succeeded) {
  // The lambda stores the event's result through the reference, so `succeeded` holds it once the
  // capture returns, beside the text the event wrote.
  return standard_output_of([&] { succeeded = event(); });
}

// `text` quoted, its control characters shown as escapes.
std::string quoted(std::string_view text) {
  // Used in a check's failure message, so that the expected element and the whole document print
  // with their line feeds and other control bytes visible.
  std::string out;
  append_quoted(out, text);
  return out;
}

// A tally of `total` selected cases that recorded `results`, in that order.
RunTally tally_of(std::size_t total, std::initializer_list<CaseResult> results) {
  // `total` is set directly rather than counted from `results`; the results are recorded in list
  // order, the order in which the junit writer emits its elements.
  RunTally tally;
  tally.total = total;
  for (const CaseResult& result : results) tally.record(result);
  return tally;
}

// Each row is one case-listed event and its whole JSON line: a plain test with a source position;
// an ignored benchmark whose quoted reason and backslashed path need escaping and whose line is
// the largest 32-bit value; and an ignored case with nothing else set, which shows empty strings
// and zero positions.
SUITE_TEST(json_listed_cases_carry_their_marks_and_position) {
  struct Case {
    TestCase listed;
    std::string_view line;
  };
  const Case cases[] = {
      {{.name = "parser::adds", .source_file = "tests/parser.cpp", .line = 12, .column = 1},
       R"({ "type": "test", "event": "discovered", "name": "parser::adds", "ignore": false, )"
       R"("ignore_message": "", "source_path": "tests/parser.cpp", "start_line": 12, )"
       R"("start_col": 1 })" "\n"},
      {{.name = "parse_large", .kind = CaseKind::benchmark, .ignored = true,
        .ignore_reason = R"(needs "big" input)", .source_file = R"(C:\b.cpp)",
        .line = 4294967295, .column = 80},
       R"({ "type": "bench", "event": "discovered", "name": "parse_large", "ignore": true, )"
       R"("ignore_message": "needs \"big\" input", "source_path": "C:\\b.cpp", )"
       R"("start_line": 4294967295, "start_col": 80 })" "\n"},
      {{.name = "x", .ignored = true},
       R"({ "type": "test", "event": "discovered", "name": "x", "ignore": true, )"
       R"("ignore_message": "", "source_path": "", "start_line": 0, "start_col": 0 })" "\n"},
  };
  for (const Case& c : cases) {
    JsonReportWriter writer(ReportOutput::plain(), ReportSettings{});
    bool succeeded = false;
    const std::string out =
        output_of([&] { return writer.case_listed(c.listed).has_value(); }, succeeded);
    SUITE_CHECK(succeeded);
    SUITE_CHECK_EQ(out, c.line);
  }
}

SUITE_TEST(json_strings_escape_control_bytes_and_show_invalid_utf8_as_replacement) {
  struct Case {
    std::string_view name;
    std::string_view escaped;
  };
  // A string literal is split after a hex escape when a hex digit follows, as before "b", since
  // C++ would otherwise read the digit into the escape; the control row gives its length, 10,
  // because it holds a NUL byte.
  const Case cases[] = {
      {R"(q"b\s)", R"("q\"b\\s")"},
      {std::string_view("\n\r\t\b\f\0\x01\x1b\x1f\x7f", 10),
       R"("\n\r\t\b\f\u0000\u0001\u001b\u001f\u007f")"},
      {" ~\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\" ~\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
      // Each maximal invalid sequence is one U+FFFD.
      {"a\xff\xe2\x82" "b\xc0\xaf", "\"a\xef\xbf\xbd\xef\xbf\xbd" "b\xef\xbf\xbd\xef\xbf\xbd\""},
  };
  for (const Case& c : cases) {
    JsonReportWriter writer(ReportOutput::plain(), ReportSettings{});
    bool succeeded = false;
    const std::string out = output_of(
        [&] { return writer.case_start({.name = c.name}).has_value(); }, succeeded);
    SUITE_CHECK(succeeded);
    SUITE_CHECK_EQ(out, R"({ "type": "test", "event": "started", "name": )" +
                            std::string(c.escaped) + " }\n");
  }
}

// Each row is one case-result event under its own settings; then a case-timeout event. Times show
// only with show_times, a pass's output only with show_output and when there is output, and a
// failure's output whenever it has some.
SUITE_TEST(json_case_events_are_lines_of_their_own) {
  const TestCase parser{.name = "parser::adds"};
  const TestCase reasoned{.name = "net::fetch", .ignored = true,
                          .ignore_reason = "needs \"the\" network"};
  // Written as 1.5 in the rows that show times; a whole 3 seconds shows as 3, with no fraction.
  const Duration time{.seconds = 1, .nanoseconds = 500'000'000};
  TimeLimits shown{};
  shown.show_times = true;
  TimeLimits ensured{};
  ensured.fail_on_excess = true;
  struct Case {
    ReportSettings settings;
    CaseResult result;
    std::string_view line;
  };
  // Fields come in a fixed order: type, name, event, then exec_time, stdout, and message or
  // reason, each only when its condition holds. Ignored cases and benchmarks never show exec_time,
  // even with times on; a benchmark shows mb_per_second only when it is nonzero.
  const Case cases[] = {
      // A pass shows its output only when asked to.
      {{}, {.test_case = parser, .outcome = CaseOutcome::passed, .exec_time = time,
            .output = "hidden\n"},
       R"({ "type": "test", "name": "parser::adds", "event": "ok" })"},
      {{.show_output = true, .time_limits = shown},
       {.test_case = parser, .outcome = CaseOutcome::passed, .exec_time = time,
        .output = "out\n"},
       R"({ "type": "test", "name": "parser::adds", "event": "ok", "exec_time": 1.5, )"
       R"("stdout": "out\n" })"},
      {{.show_output = true}, {.test_case = parser, .outcome = CaseOutcome::passed},
       R"({ "type": "test", "name": "parser::adds", "event": "ok" })"},
      // --ensure-time alone shows no times.
      {{.time_limits = ensured},
       {.test_case = parser, .outcome = CaseOutcome::failed, .exec_time = time,
        .output = "\x1b[1m\xff"},
       R"({ "type": "test", "name": "parser::adds", "event": "failed", )"
       R"("stdout": "\u001b[1m)" "\xef\xbf\xbd" R"(" })"},
      {{.time_limits = shown},
       {.test_case = parser, .outcome = CaseOutcome::failed, .exec_time = time,
        .message = "test did not fail as expected"},
       R"({ "type": "test", "name": "parser::adds", "event": "failed", "exec_time": 1.5, )"
       R"("message": "test did not fail as expected" })"},
      {{.time_limits = shown},
       {.test_case = parser, .outcome = CaseOutcome::time_limit_exceeded,
        .exec_time = Duration{.seconds = 3}, .output = "slow\n"},
       R"({ "type": "test", "name": "parser::adds", "event": "failed", "exec_time": 3, )"
       R"("stdout": "slow\n", "reason": "time limit exceeded" })"},
      {{}, {.test_case = parser, .outcome = CaseOutcome::time_limit_exceeded},
       R"({ "type": "test", "name": "parser::adds", "event": "failed", )"
       R"("reason": "time limit exceeded" })"},
      {{.time_limits = shown}, {.test_case = parser, .outcome = CaseOutcome::ignored},
       R"({ "type": "test", "name": "parser::adds", "event": "ignored" })"},
      {{}, {.test_case = reasoned, .outcome = CaseOutcome::ignored},
       R"({ "type": "test", "name": "net::fetch", "event": "ignored", )"
       R"("message": "needs \"the\" network" })"},
      {{.time_limits = shown},
       {.test_case = {.name = "parse_large", .kind = CaseKind::benchmark},
        .outcome = CaseOutcome::measured, .exec_time = time,
        .bench = {.median = 1234567, .deviation = 89}},
       R"({ "type": "bench", "name": "parse_large", "median": 1234567, "deviation": 89 })"},
      {{}, {.test_case = {.name = "parse_large", .kind = CaseKind::benchmark},
            .outcome = CaseOutcome::measured,
            .bench = {.median = 10, .deviation = 0, .megabytes_per_second = 400}},
       R"({ "type": "bench", "name": "parse_large", "median": 10, "deviation": 0, )"
       R"("mb_per_second": 400 })"},
  };
  // The settings go to the constructor, so each row needs a writer of its own.
  for (const Case& c : cases) {
    JsonReportWriter writer(ReportOutput::plain(), c.settings);
    bool succeeded = false;
    SUITE_CHECK_EQ(output_of([&] { return writer.case_result(c.result).has_value(); }, succeeded),
                   std::string(c.line) + "\n");
    SUITE_CHECK(succeeded);
  }

  // The timeout line puts event before name, unlike the case-result lines above.
  JsonReportWriter writer(ReportOutput::plain(), ReportSettings{});
  bool succeeded = false;
  SUITE_CHECK_EQ(output_of([&] { return writer.case_timeout(parser).has_value(); }, succeeded),
                 R"({ "type": "test", "event": "timeout", "name": "parser::adds" })" "\n");
  SUITE_CHECK(succeeded);
}

// A listing-finish line, then a run-finish line. The listing's total is tests plus benchmarks, 2 +
// 1 = 3; the run counts the time-limit failure with the failures, 1 + 1 = 2, and any failure makes
// the event "failed" and the verdict false.
SUITE_TEST(json_counts_and_outcome_follow_the_events) {
  JsonReportWriter writer(ReportOutput::plain(), ReportSettings{});
  bool succeeded = false;
  const std::string listing = output_of(
      [&] {
        return writer.listing_finish({.tests = 2, .benchmarks = 1, .ignored = 1}).has_value();
      },
      succeeded);
  SUITE_CHECK_EQ(listing,
                 R"({ "type": "suite", "event": "completed", "tests": 2, "benchmarks": 1, )"
                 R"("total": 3, "ignored": 1 })" "\n");
  SUITE_CHECK(succeeded);

  // Starts true, so the final check passes only if run_finish yields false; value_or(true) keeps
  // an I/O error from passing as a failed run.
  bool run_succeeded = true;
  const std::string run = output_of(
      [&] {
        RunTally tally = tally_of(4, {{.outcome = CaseOutcome::passed},
                                      {.outcome = CaseOutcome::failed},
                                      {.outcome = CaseOutcome::time_limit_exceeded},
                                      {.outcome = CaseOutcome::ignored}});
        tally.filtered_out = 3;
        // 4306 ns shows as 0.000004306: seconds with up to nine fractional digits and trailing
        // zeros dropped, as 1.5 s shows as 1.5.
        tally.elapsed = Duration{.seconds = 0, .nanoseconds = 4306};
        const IoResult<bool> result = writer.run_finish(tally);
        run_succeeded = result.value_or(true);
        return result.has_value();
      },
      succeeded);
  SUITE_CHECK_EQ(run,
                 R"({ "type": "suite", "event": "failed", "passed": 1, "failed": 2, )"
                 R"("ignored": 1, "measured": 0, "filtered_out": 3, "exec_time": 0.000004306 })"
                 "\n");
  SUITE_CHECK(succeeded);
  SUITE_CHECK(!run_succeeded);
}

// Listing events write nothing, run_start writes the XML declaration at the front, and run_finish
// writes the rest as one line. The testsuite tag counts 2 failures and 1 skipped of 5, with errors
// and id at 0; the two failures make the verdict false.
SUITE_TEST(junit_the_suite_tag_counts_the_tally_and_listings_write_nothing) {
  JunitReportWriter writer(ReportOutput::plain(), "suite");
  bool succeeded = false;
  bool run_succeeded = true;
  const std::string out = output_of(
      [&] {
        TestCase listed{.name = "a"};
        if (!writer.listing_start() || !writer.case_listed(listed) ||
            !writer.listing_finish({.tests = 1}) || !writer.run_start(5, 7)) {
          return false;
        }
        const IoResult<bool> result = writer.run_finish(
            tally_of(5, {{.test_case = {.name = "a"}, .outcome = CaseOutcome::passed},
                         {.test_case = {.name = "b"}, .outcome = CaseOutcome::failed},
                         {.test_case = {.name = "c"}, .outcome = CaseOutcome::ignored},
                         {.test_case = {.name = "d"}, .outcome = CaseOutcome::passed},
                         {.test_case = {.name = "e"}, .outcome = CaseOutcome::failed}}));
        run_succeeded = result.value_or(true);
        return result.has_value();
      },
      succeeded);
  // No name here has "::", so every classname is the program name given to the constructor.
  SUITE_CHECK_EQ(
      out,
      R"(<?xml version="1.0" encoding="UTF-8"?><testsuites><testsuite name="test" )"
      R"(package="test" id="0" errors="0" failures="2" tests="5" skipped="1" >)"
      R"(<testcase classname="suite" name="a" time="0"/>)"
      R"(<testcase classname="suite" name="b" time="0"><failure type="assert"/></testcase>)"
      R"(<testcase classname="suite" name="c" time="0"><skipped/></testcase>)"
      R"(<testcase classname="suite" name="d" time="0"/>)"
      R"(<testcase classname="suite" name="e" time="0"><failure type="assert"/></testcase>)"
      R"(<system-out/><system-err/></testsuite></testsuites>)" "\n");
  SUITE_CHECK(succeeded);
  SUITE_CHECK(!run_succeeded);
}

// A name with "::" splits at its last "::", so parser::tokens::splits gives classname
// parser::tokens and name splits; a name without one takes the program path's base name,
// parser-tests. Ignored cases and missing times show 0, the time-limit failure has type timeout,
// skipped cases carry their reason, and the benchmark is a plain testcase.
SUITE_TEST(junit_writes_an_element_per_finished_case_in_finishing_order) {
  JunitReportWriter writer(ReportOutput::plain(), "/usr/local/bin/parser-tests");
  const auto result = [](std::string_view name, CaseOutcome outcome,
                         std::optional<Duration> time, std::string output = "",
                         std::string message = "", std::string_view reason = "") {
    return CaseResult{.test_case = {.name = name, .ignore_reason = reason},
                      .outcome = outcome, .exec_time = time, .output = std::move(output),
                      .message = std::move(message)};
  };
  // The passed case's output stays hidden; top_level's output shows escaped, & as &amp; and the
  // line feed as &#10;; must_fail carries its message as an attribute and has no system-out.
  const RunTally tally = tally_of(7, {
      result("parser::tokens::splits", CaseOutcome::passed, Duration{.nanoseconds = 250'000'000},
             "not shown"),
      result("top_level", CaseOutcome::failed, Duration{.seconds = 1}, "a & b\n"),
      result("parser::must_fail", CaseOutcome::failed, std::nullopt, "",
             "test did not fail as expected"),
      result("parser::slow", CaseOutcome::time_limit_exceeded, Duration{.seconds = 3}),
      result("net::fetch", CaseOutcome::ignored, std::nullopt, "", "", "needs <net>"),
      result("net::later", CaseOutcome::ignored, Duration{.seconds = 1}),
      result("parse_large", CaseOutcome::measured, Duration{.seconds = 2, .nanoseconds = 5}),
  });
  bool succeeded = false;
  const std::string out =
      output_of([&] { return writer.run_finish(tally).has_value(); }, succeeded);
  // The text starts at <testsuites>, since run_start, which writes the declaration, is never
  // called here.
  SUITE_CHECK_EQ(out,
                 R"(<testsuites><testsuite name="test" package="test" id="0" errors="0" )"
                 R"(failures="3" tests="7" skipped="2" >)"
                 R"(<testcase classname="parser::tokens" name="splits" time="0.25"/>)"
                 R"(<testcase classname="parser-tests" name="top_level" time="1">)"
                 R"(<failure type="assert"/><system-out>a &amp; b&#10;</system-out></testcase>)"
                 R"(<testcase classname="parser" name="must_fail" time="0">)"
                 R"(<failure type="assert" message="test did not fail as expected"/></testcase>)"
                 R"(<testcase classname="parser" name="slow" time="3">)"
                 R"(<failure type="timeout"/></testcase>)"
                 R"(<testcase classname="net" name="fetch" time="0">)"
                 R"(<skipped message="needs &lt;net&gt;"/></testcase>)"
                 R"(<testcase classname="net" name="later" time="0"><skipped/></testcase>)"
                 R"(<testcase classname="parser-tests" name="parse_large" time="2.000000005"/>)"
                 R"(<system-out/><system-err/></testsuite></testsuites>)" "\n");
  SUITE_CHECK(succeeded);
}

// Each row's text goes into both the message attribute and system-out, which share one escaping:
// the five markup characters become entities, line feed and carriage return become character
// references, tab stays as is, and what XML cannot hold becomes the replacement character.
SUITE_TEST(junit_text_stays_on_one_line_and_holds_only_xml_characters) {
  struct Case {
    std::string_view text;
    std::string_view escaped;
  };
  const Case cases[] = {
      {R"(&<>"')", "&amp;&lt;&gt;&quot;&apos;"},
      {"a\nb\r\tc", "a&#10;b&#13;\tc"},
      // Controls that XML forbids, and its two non-characters, become U+FFFD;
      // DEL is allowed.
      {"\x01\x1f\x7f", "\xef\xbf\xbd\xef\xbf\xbd\x7f"},
      {"\xef\xbf\xbe\xef\xbf\xbf\xef\xbf\xbd\xef\xbf\xbc",
       "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbc"},
      {"caf\xc3\xa9 \xff\xc3", "caf\xc3\xa9 \xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const Case& c : cases) {
    JunitReportWriter writer(ReportOutput::plain(), "suite");
    // One failed case whose output and message are both the row's text.
    const RunTally tally =
        tally_of(1, {{.test_case = {.name = "solo"}, .outcome = CaseOutcome::failed,
                      .output = std::string(c.text), .message = std::string(c.text)}});
    bool succeeded = false;
    const std::string out =
        output_of([&] { return writer.run_finish(tally).has_value(); }, succeeded);
    SUITE_CHECK(succeeded);
    const std::string escaped(c.escaped);
    // Only this element is checked, wherever it stands in the document; the frame around it is
    // checked by the tests above.
    const std::string element = R"(<testcase classname="suite" name="solo" time="0">)"
                                R"(<failure type="assert" message=")" + escaped +
                                R"("/><system-out>)" + escaped + "</system-out></testcase>";
    SUITE_CHECK(out.find(element) != std::string::npos, "no ", quoted(element), " in ",
                quoted(out));
    // find gives the first line feed, so equality with the last index means the document's only
    // line feed is its final byte.
    SUITE_CHECK_EQ(out.find('\n'), out.size() - 1);
  }
}

}  // namespace
}  // namespace report_formats
