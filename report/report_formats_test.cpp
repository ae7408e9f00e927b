// The parts of the json and junit reports that only a table with cases, or
// a run with failures, would reach: the executable's own empty table never
// shows them.

#include <functional>
#include <gtest/gtest.h>

#include "platform/standard_output_capture.hpp"
#include "report/json_report_writer.hpp"
#include "report/junit_report_writer.hpp"

namespace suite {
namespace {

// What `event` wrote to standard output, read through a pipe that stands in
// for descriptor 1 while it runs; `succeeded` tells whether it returned
// success.
std::string output_of(const std::function<bool()>& event, bool& succeeded) {
  return standard_output_of([&] { succeeded = event(); });
}

TEST(JsonReportWriter, ListedCaseNamesAreJsonStrings) {
  struct Case {
    TestCase listed;
    std::string_view line;
  };
  const Case cases[] = {
      {{.name = "plain"}, R"({ "type": "test", "event": "discovered", "name": "plain" })" "\n"},
      {{.name = R"(q"b\s)", .kind = CaseKind::benchmark},
       R"({ "type": "benchmark", "event": "discovered", "name": "q\"b\\s" })" "\n"},
      {{.name = std::string_view("\t\n\x1b\x7f\0", 5)},
       R"({ "type": "test", "event": "discovered", "name": "\u0009\u000a\u001b)" "\x7f"
       R"(\u0000" })" "\n"},
      {{.name = "caf\xc3\xa9"},
       R"({ "type": "test", "event": "discovered", "name": "caf)" "\xc3\xa9" R"(" })" "\n"},
  };
  for (const Case& c : cases) {
    JsonReportWriter writer(ConsoleOutput::plain(), CaseReportSettings{});
    bool succeeded = false;
    const std::string out =
        output_of([&] { return writer.case_listed(c.listed).has_value(); }, succeeded);
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(out, c.line);
  }
}

TEST(JsonReportWriter, CountsAndOutcomeFollowTheEvents) {
  JsonReportWriter writer(ConsoleOutput::plain(), CaseReportSettings{});
  bool succeeded = false;
  EXPECT_EQ(output_of([&] {
              return writer.listing_finish({.tests = 2, .benchmarks = 1, .ignored = 1})
                  .has_value();
            }, succeeded),
            R"({ "type": "suite", "event": "completed", "tests": 2, "benchmarks": 1, )"
            R"("total": 3, "ignored": 1 })" "\n");
  EXPECT_TRUE(succeeded);

  bool run_succeeded = true;
  EXPECT_EQ(output_of([&] {
              const IoResult<bool> result =
                  writer.run_finish({.total = 4, .passed = 1, .failed = 2, .ignored = 1,
                                     .filtered_out = 3,
                                     .elapsed = Duration{.seconds = 0, .nanoseconds = 4306}});
              run_succeeded = result.value_or(true);
              return result.has_value();
            }, succeeded),
            R"({ "type": "suite", "event": "failed", "passed": 1, "failed": 2, "ignored": 1, )"
            R"("measured": 0, "filtered_out": 3, "exec_time": 0.000004306 })" "\n");
  EXPECT_TRUE(succeeded);
  EXPECT_FALSE(run_succeeded);
}

TEST(JunitReportWriter, TheSuiteTagCountsTheTallyAndListingsWriteNothing) {
  JunitReportWriter writer(ConsoleOutput::plain(), "suite");
  bool succeeded = false;
  bool run_succeeded = true;
  EXPECT_EQ(output_of([&] {
              TestCase listed{.name = "a"};
              if (!writer.listing_start() || !writer.case_listed(listed) ||
                  !writer.listing_finish({.tests = 1}) || !writer.run_start(5, 7)) {
                return false;
              }
              const IoResult<bool> result =
                  writer.run_finish({.total = 5, .passed = 2, .failed = 2, .ignored = 1,
                                           .elapsed = std::nullopt});
              run_succeeded = result.value_or(true);
              return result.has_value();
            }, succeeded),
            R"(<?xml version="1.0" encoding="UTF-8"?><testsuites><testsuite name="test" )"
            R"(package="test" id="0" errors="0" failures="2" tests="5" skipped="1" >)"
            R"(<system-out/><system-err/></testsuite></testsuites>)" "\n");
  EXPECT_TRUE(succeeded);
  EXPECT_FALSE(run_succeeded);
}

}  // namespace
}  // namespace suite
