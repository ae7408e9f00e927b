// The per-case text of the console reports: case lines, the terse progress
// display, colours and times, and the blocks before the summary.

#include "report/console_report.hpp"

#include <string>
#include <string_view>
#include <suite/suite.hpp>

#include "platform/utf8.hpp"
#include "terminal/terminal_description.hpp"
#include "test_support/standard_output_capture.hpp"

namespace console_report {
using namespace suite;
namespace {

// The output of `writer` for `result`, after `case_start` unless it is null.
template <class Writer>
std::string lines_of(Writer& writer, const TestCase* start, const CaseResult& result) {
  // Both calls run inside one capture, so the returned text holds whatever case_start writes ahead
  // of the status; with a null start, only the result's own text is captured.
  return standard_output_of([&] {
    if (start != nullptr) SUITE_CHECK(writer.case_start(*start));
    SUITE_CHECK(writer.case_result(result));
  });
}

// `text` quoted, its escape sequences shown as escapes.
std::string quoted(std::string_view text) {
  std::string out;
  // Used in failure messages so that captured escape bytes print as visible text rather than
  // acting on the console.
  append_quoted(out, text);
  return out;
}

// A terminal whose colour n is "\x1b[3{n}m" and whose reset is "\x1b[0m$<2>",
// as terminal/testdata/c/colour8 describes it.
ReportOutput colour8() {
  const NamedNumber numbers[] = {{"colors", 8}};
  // Only setaf shapes a colour here; sgr0 ends in "$<2>", which the expected texts below keep as
  // written.
  const NamedString strings[] = {
      {"op", "\x1b[39;49m"}, {"setab", "\x1b[4%p1%dm"}, {"setaf", "\x1b[3%p1%dm"},
      {"sgr0", "\x1b[0m$<2>"}};
  return ReportOutput::terminal(
      ColorTerminal(describe_terminal("colour8|eight colours", numbers, strings)));
}

// `text` as colour8 writes it in palette colour `colour`.
std::string coloured(std::string_view text, int colour) {
  // For example, coloured("ok", 2) is "\x1b[32mok" followed by the reset string.
  return "\x1b[3" + std::to_string(colour) + "m" + std::string(text) + "\x1b[0m$<2>";
}

// seconds(0, 999'000'000) is 0.999s, just under a one-second bound.
constexpr Duration seconds(std::uint64_t whole, std::uint32_t nanoseconds = 0) {
  return {.seconds = whole, .nanoseconds = nanoseconds};
}

const TestCase kTest{.name = "parser::adds"};
// The reason holds an invalid byte, which the case lines show as U+FFFD.
const TestCase kReasoned{.name = "net::fetch", .ignored = true,
                         .ignore_reason = "needs\xff the network"};
const TestCase kBench{.name = "parse_large", .kind = CaseKind::benchmark};
const BenchSummary kFigures{.median = 1500, .deviation = 20, .megabytes_per_second = 9};
// The median is grouped with commas and right-aligned in twelve columns after the colon, as "
// 1,500" here and "          12" below; the MB/s part appears only when a rate is given.
const std::string kFiguresText = ":       1,500 ns/iter (+/- 20) = 9 MB/s";

SUITE_TEST(pretty_writes_one_line_per_case) {
  struct Case {
    bool multithreaded;
    CaseResult result;
    std::string out;
  };
  // Output and messages never reach the case line; they wait for the blocks of run-finish.
  const Case cases[] = {
      {false, {.test_case = kTest, .outcome = CaseOutcome::passed, .output = "kept back"},
       "test parser::adds ... ok\n"},
      {false, {.test_case = kTest, .outcome = CaseOutcome::failed, .message = "not shown here"},
       "test parser::adds ... FAILED\n"},
      {false, {.test_case = kTest, .outcome = CaseOutcome::time_limit_exceeded},
       "test parser::adds ... FAILED (time limit exceeded)\n"},
      {false, {.test_case = kTest, .outcome = CaseOutcome::ignored},
       "test parser::adds ... ignored\n"},
      {false, {.test_case = kReasoned, .outcome = CaseOutcome::ignored},
       "test net::fetch ... ignored, needs\xef\xbf\xbd the network\n"},
      // The name of a benchmark is padded to the longest name, 16, so that
      // the figures line up.
      {false, {.test_case = kBench, .outcome = CaseOutcome::measured, .bench = kFigures},
       "test parse_large      ... bench" + kFiguresText + "\n"},
      {false, {.test_case = kBench, .outcome = CaseOutcome::measured,
               .bench = {.median = 12, .deviation = 0}},
       "test parse_large      ... bench:          12 ns/iter (+/- 0)\n"},
      // Several threads: the result names its case. A run keeps benchmarks
      // only when it measures them, so a benchmark's name is padded whatever
      // its outcome.
      {true, {.test_case = kTest, .outcome = CaseOutcome::failed},
       "test parser::adds ... FAILED\n"},
      {true, {.test_case = kBench, .outcome = CaseOutcome::failed},
       "test parse_large      ... FAILED\n"},
      {true, {.test_case = kBench, .outcome = CaseOutcome::measured, .bench = kFigures},
       "test parse_large      ... bench" + kFiguresText + "\n"},
  };
  // Each case gets a fresh writer and is given its start, so the expected text covers both name
  // and status; parser::adds has 12 characters and stays unpadded, since only benchmarks are
  // padded.
  for (const Case& c : cases) {
    PrettyReportWriter writer(ReportOutput::plain(),
                              {.name_width = 16, .multithreaded = c.multithreaded});
    SUITE_CHECK_EQ(lines_of(writer, &c.result.test_case, c.result), c.out);
  }
}

SUITE_TEST(reports_a_case_running_long_in_both_forms) {
  const std::string line = "test parser::adds has been running for over 60 seconds\n";
  PrettyReportWriter pretty(ReportOutput::plain(), {.multithreaded = true});
  TerseReportWriter terse(ReportOutput::plain(), {.multithreaded = true});
  // The line comes from the shared base class, so the terse form writes exactly what the pretty
  // one does.
  SUITE_CHECK_EQ(standard_output_of([&] { SUITE_CHECK(pretty.case_timeout(kTest)); }), line);
  SUITE_CHECK_EQ(standard_output_of([&] { SUITE_CHECK(terse.case_timeout(kTest)); }), line);
}

SUITE_TEST(pretty_colours_the_status_and_the_time_by_its_band) {
  const TestCase integration{.name = "db::migrates", .integration = true};
  // Unit and integration cases each take their own band; the doc band is left empty.
  const TimeLimits limits{.unit_band = {seconds(1), seconds(2)},
                          .integration_band = {seconds(10), seconds(20)},
                          .doc_band = {},
                          .show_times = true};
  struct Case {
    CaseResult result;
    std::string status;  // after "test {name} ... "
  };
  // Bands start at their first bound: in the unit band a 0.999s pass gets no time colour, 1s takes
  // colour 3 and 2s colour 1. The 1.999999999s failure prints as <2.000s> yet keeps colour 3, so
  // the band compares the exact time, not the rounded text. The integration case at 2s stays plain
  // under its own 10s bound, and the benchmark at 3s, past the unit band, takes colour 1.
  const Case cases[] = {
      {{.test_case = kTest, .outcome = CaseOutcome::passed, .exec_time = seconds(0, 999'000'000)},
       coloured("ok", 2) + " <0.999s>\n"},
      {{.test_case = kTest, .outcome = CaseOutcome::passed, .exec_time = seconds(1)},
       coloured("ok", 2) + coloured(" <1.000s>", 3) + "\n"},
      {{.test_case = kTest, .outcome = CaseOutcome::failed, .exec_time = seconds(1, 999'999'999)},
       coloured("FAILED", 1) + coloured(" <2.000s>", 3) + "\n"},
      {{.test_case = kTest, .outcome = CaseOutcome::time_limit_exceeded, .exec_time = seconds(2)},
       coloured("FAILED (time limit exceeded)", 1) + coloured(" <2.000s>", 1) + "\n"},
      {{.test_case = integration, .outcome = CaseOutcome::passed, .exec_time = seconds(2)},
       coloured("ok", 2) + " <2.000s>\n"},
      {{.test_case = integration, .outcome = CaseOutcome::passed,
        .exec_time = seconds(10, 250'000'000)},
       coloured("ok", 2) + coloured(" <10.250s>", 3) + "\n"},
      {{.test_case = kReasoned, .outcome = CaseOutcome::ignored},
       coloured("ignored, needs\xef\xbf\xbd the network", 3) + "\n"},
      {{.test_case = kBench, .outcome = CaseOutcome::measured, .exec_time = seconds(3),
        .bench = kFigures},
       coloured("bench", 6) + kFiguresText + coloured(" <3.000s>", 1) + "\n"},
  };
  for (const Case& c : cases) {
    PrettyReportWriter writer(colour8(), {.color = true, .time_limits = limits});
    SUITE_CHECK_EQ(lines_of(writer, nullptr, c.result), c.status);

    // Times are shown only when asked for, and colour only when permitted.
    TimeLimits unshown = limits;
    unshown.show_times = false;
    PrettyReportWriter timeless(colour8(), {.color = true, .time_limits = unshown});
    // colour8 is still the terminal here; only the missing color setting keeps escapes out.
    PrettyReportWriter plain(colour8(), {.time_limits = limits});
    const std::string timeless_out = lines_of(timeless, nullptr, c.result);
    const std::string plain_out = lines_of(plain, nullptr, c.result);
    // Every shown time starts with " <", so its absence means no time was written.
    SUITE_CHECK(timeless_out.find(" <") == std::string::npos,
                "a time shown though none was asked for: ", quoted(timeless_out));
    SUITE_CHECK(plain_out.find('\x1b') == std::string::npos,
                "colour without permission: ", quoted(plain_out));
  }
}

SUITE_TEST(pretty_a_colour_that_cannot_be_made_stops_the_status_before_it_and_a_reset_after_it) {
  struct Case {
    std::string_view setaf;
    std::string_view sgr0;
    std::string_view out;
  };
  // In the first case setaf itself fails, so nothing is written, not even the status. In the
  // second the colour is made as "<2>" and "ok" follows, but the reset fails, so neither the reset
  // nor the line feed appears. Both cases end with the same format error.
  const Case cases[] = {
      {"\x1b[3%zm", "R", ""},
      {"<%p1%d>", "%z", "<2>ok"},
  };
  for (const Case& c : cases) {
    const NamedNumber numbers[] = {{"colors", 8}};
    const NamedString strings[] = {{"setaf", c.setaf}, {"setab", "x"}, {"sgr0", c.sgr0}};
    PrettyReportWriter writer(
        ReportOutput::terminal(ColorTerminal(describe_terminal("broken", numbers, strings))),
        {.color = true});
    // Declared outside the capture so that the lambda can hand the result out.
    IoResult<> result;
    const std::string out = standard_output_of([&] {
      result = writer.case_result({.test_case = kTest, .outcome = CaseOutcome::passed});
    });
    SUITE_CHECK_EQ(out, c.out);
    // error() below is read from a failed result only, so the failure is asserted first.
    SUITE_ASSERT(!result, "setaf ", quoted(c.setaf), " and sgr0 ", quoted(c.sgr0),
                 " wrote the status without an error");
    SUITE_CHECK_EQ(result.error().detailed(),
                   R"(Custom { kind: InvalidData, error: "unrecognized format option z" })");
  }
}

SUITE_TEST(terse_writes_a_character_per_case_and_counts_every_88) {
  TerseReportWriter writer(ReportOutput::plain(), {.name_width = 16});
  const CaseResult passed{.test_case = kTest, .outcome = CaseOutcome::passed};
  const CaseResult measured{.test_case = kBench, .outcome = CaseOutcome::measured,
                            .bench = kFigures};
  const std::string out = standard_output_of([&] {
    // run_start writes a blank line and the case count before any progress characters.
    SUITE_CHECK(writer.run_start(300, std::nullopt));
    // case_start writes nothing in this form, so it leaves no trace in the text.
    SUITE_CHECK(writer.case_start(kTest));
    for (int i = 0; i < 86; ++i) SUITE_CHECK(writer.case_result(passed));
    SUITE_CHECK(writer.case_result({.test_case = kTest, .outcome = CaseOutcome::failed}));
    // A measured benchmark's figures take a line, which is no progress
    // character, though the case is counted as done.
    SUITE_CHECK(writer.case_result(measured));
    SUITE_CHECK(writer.case_result(
        {.test_case = kTest, .outcome = CaseOutcome::time_limit_exceeded}));
    for (int i = 0; i < 87; ++i)
      SUITE_CHECK(writer.case_result({.test_case = kTest, .outcome = CaseOutcome::ignored}));
    SUITE_CHECK(writer.case_result(passed));
    SUITE_CHECK(writer.case_result(passed));
  });
  // Characters, not cases, fill a line: 86 dots and an F make 87, the benchmark's own line adds
  // none, and the next F is the 88th, so the line breaks with " 89/300" for 89 cases done. Then 87
  // i's and a dot fill the next 88, giving " 177/300", and the last dot waits on an unfinished
  // line.
  SUITE_CHECK_EQ(out, "\nrunning 300 tests\n" + std::string(86, '.') + "F" +
                     "test parse_large      ... bench" + kFiguresText + "\n" + "F 89/300\n" +
                     std::string(87, 'i') + ". 177/300\n" + ".");
}

SUITE_TEST(terse_colours_its_progress_characters) {
  TerseReportWriter writer(colour8(), {.color = true});
  const std::string out = standard_output_of([&] {
    // All four cases use kReasoned, yet the ignored one shows only its i, with no reason; a
    // time-limit failure shares F and its colour with a plain failure.
    for (const CaseOutcome outcome : {CaseOutcome::passed, CaseOutcome::failed,
                                      CaseOutcome::time_limit_exceeded, CaseOutcome::ignored})
      SUITE_CHECK(writer.case_result({.test_case = kReasoned, .outcome = outcome}));
  });
  SUITE_CHECK_EQ(out, coloured(".", 2) + coloured("F", 1) + coloured("F", 1) + coloured("i", 3));
}

SUITE_TEST(lists_output_and_names_in_blocks_before_the_summary) {
  const auto result = [](std::string_view name, CaseOutcome outcome, std::string output = "",
                         std::string message = "") {
    return CaseResult{.test_case = {.name = name}, .outcome = outcome,
                      .output = std::move(output), .message = std::move(message)};
  };
  // In finishing order; names sort by their bytes.
  RunTally tally;
  tally.total = 9;
  tally.elapsed = seconds(1, 500'000'000);
  // For example, B::pass sorts before z::pass, the name with bytes above 0x7f comes last, and
  // D::fail sorts before a::fail.
  for (CaseResult finished : {
      result("z::pass", CaseOutcome::passed, "z out\n"),
      result("b::fail", CaseOutcome::failed, "line\xff\n"),
      result("\xc3\xa9t\xc3\xa9::pass", CaseOutcome::passed),
      result("c::slow", CaseOutcome::time_limit_exceeded),
      result("a::fail", CaseOutcome::failed, "", "test did not fail as expected"),
      result("i::gnored", CaseOutcome::ignored, "", "never shown"),
      result("m::bench", CaseOutcome::measured, "never shown"),
      result("D::fail", CaseOutcome::failed),
      result("B::pass", CaseOutcome::passed, "no line end"),
  })
    tally.record(std::move(finished));
  // Shown only with show_output: passes with output get a text block in finishing order, while a
  // pass without output appears only in the name list. B::pass's output lacks a line end and none
  // is added, so no blank line follows it.
  const std::string successes =
      "\nsuccesses:\n"
      "\n"
      "---- z::pass stdout ----\nz out\n"
      "\n"
      "---- B::pass stdout ----\nno line end"
      "\n"
      "\nsuccesses:\n"
      "    B::pass\n"
      "    z::pass\n"
      "    \xc3\xa9t\xc3\xa9::pass\n";
  // Failures are always shown: an invalid output byte becomes U+FFFD, a message follows as a note
  // line, and D::fail, having neither, gets no text block. c::slow has no text, so its block's
  // header appears twice with nothing between. The ignored and measured cases show only in the
  // counts; a timeout counts as failed, giving 4, and the 1.5s elapsed prints as 1.50s.
  const std::string rest =
      "\nfailures:\n"
      "\n"
      "---- b::fail stdout ----\nline\xef\xbf\xbd\n"
      "\n"
      "---- a::fail stdout ----\n"
      "note: test did not fail as expected\n"
      "\n"
      "\nfailures:\n"
      "    D::fail\n"
      "    a::fail\n"
      "    b::fail\n"
      "\nfailures (time limit exceeded):\n"
      "\nfailures (time limit exceeded):\n"
      "    c::slow\n"
      "\ntest result: FAILED. 3 passed; 4 failed; 1 ignored; 1 measured; 0 filtered out; "
      "finished in 1.50s\n\n";

  for (const bool show_output : {true, false}) {
    PrettyReportWriter pretty(ReportOutput::plain(), {.show_output = show_output});
    TerseReportWriter terse(ReportOutput::plain(), {.show_output = show_output});
    const std::string expected = show_output ? successes + rest : rest;
    // run_finish yields false for a failing run, and both forms write identical blocks.
    SUITE_CHECK_EQ(standard_output_of([&] { SUITE_CHECK(!pretty.run_finish(tally).value()); }),
                   expected);
    SUITE_CHECK_EQ(standard_output_of([&] { SUITE_CHECK(!terse.run_finish(tally).value()); }),
                   expected);
  }
}

SUITE_TEST(colours_a_failed_runs_status_word_red) {
  PrettyReportWriter writer(colour8(), {.color = true});
  RunTally tally;
  tally.total = 1;
  tally.record({.test_case = kTest, .outcome = CaseOutcome::failed});
  // Without an elapsed time the summary ends after the filtered count, and only the status word is
  // coloured.
  SUITE_CHECK_EQ(standard_output_of([&] { SUITE_CHECK(writer.run_finish(tally)); }),
                 "\nfailures:\n\nfailures:\n    parser::adds\n\ntest result: " +
                     coloured("FAILED", 1) +
                     ". 0 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out\n\n");
}

}  // namespace
}  // namespace console_report
