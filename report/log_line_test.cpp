// The log file's line for a finished case.

#include "report/log_line.hpp"

#include <string_view>
#include <suite/suite.hpp>

namespace log_line {
using namespace suite;
namespace {

// Each row pairs a finished case with the exact line log_line must give: every outcome, a failure
// with and without a message of its own, an ignored case with and without a reason, and a measured
// benchmark.
SUITE_TEST(names_the_status_and_the_case) {
  const TestCase plain{.name = "parser::adds"};
  // The reason holds a byte that is not valid UTF-8, so its ignored row checks that the byte shows
  // as the replacement character.
  const TestCase with_reason{.name = "net::fetch", .ignored = true,
                             .ignore_reason = "needs\xff the network"};
  struct Case {
    CaseResult result;
    std::string_view line;
  };
  // The passed row carries output that its line must not show; the benchmark row's line starts
  // with its padded figures instead of a status word.
  const Case cases[] = {
      {{.test_case = plain, .outcome = CaseOutcome::passed, .output = "shown nowhere"},
       "ok parser::adds"},
      {{.test_case = plain, .outcome = CaseOutcome::failed}, "failed parser::adds"},
      {{.test_case = plain, .outcome = CaseOutcome::failed,
        .message = "test did not fail as expected\xc3"},
       "failed: test did not fail as expected\xef\xbf\xbd parser::adds"},
      {{.test_case = plain, .outcome = CaseOutcome::time_limit_exceeded},
       "failed (time limit exceeded) parser::adds"},
      {{.test_case = plain, .outcome = CaseOutcome::ignored}, "ignored parser::adds"},
      {{.test_case = with_reason, .outcome = CaseOutcome::ignored},
       "ignored: needs\xef\xbf\xbd the network net::fetch"},
      {{.test_case = {.name = "parse_large", .kind = CaseKind::benchmark},
        .outcome = CaseOutcome::measured,
        .bench = {.median = 1500, .deviation = 20, .megabytes_per_second = 9}},
       "      1,500 ns/iter (+/- 20) = 9 MB/s parse_large"},
  };
  // Qualified, since this file's namespace bears the function's name.
  for (const Case& c : cases) SUITE_CHECK_EQ(suite::log_line(c.result), c.line);
}

}  // namespace
}  // namespace log_line
