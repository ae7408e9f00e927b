// The texts of a finished case that more than one report shares: a
// benchmark's figures and the log file's line.

#include <gtest/gtest.h>

#include "report/bench_text.hpp"
#include "report/log_line.hpp"

namespace suite {
namespace {

TEST(BenchText, GroupsThousandsAndAlignsTheMedian) {
  struct Case {
    BenchSummary bench;
    std::string_view text;
  };
  const Case cases[] = {
      {{.median = 0, .deviation = 0}, "          0 ns/iter (+/- 0)"},
      {{.median = 999, .deviation = 1000}, "        999 ns/iter (+/- 1,000)"},
      {{.median = 1234567, .deviation = 12345}, "  1,234,567 ns/iter (+/- 12,345)"},
      {{.median = 123456789, .deviation = 100000, .megabytes_per_second = 0},
       "123,456,789 ns/iter (+/- 100,000) = 0 MB/s"},
      // Wider than the column: nothing is cut.
      {{.median = UINT64_MAX, .deviation = 7, .megabytes_per_second = 1234},
       "18,446,744,073,709,551,615 ns/iter (+/- 7) = 1234 MB/s"},
  };
  for (const Case& c : cases) {
    // out starts with "x", so each check also shows that the text is appended after what is
    // already there.
    std::string out = "x";
    append_bench_text(out, c.bench);
    // The median is streamed into a failure message, so the failing case can be told apart.
    EXPECT_EQ(out, "x" + std::string(c.text)) << c.bench.median;
  }
}

TEST(LogLine, NamesTheStatusAndTheCase) {
  const TestCase plain{.name = "parser::adds"};
  const TestCase with_reason{.name = "net::fetch", .ignored = true,
                             .ignore_reason = "needs\xff the network"};
  struct Case {
    CaseResult result;
    std::string_view line;
  };
  // A log line leaves out the case's output. A failure message follows "failed:" and an ignore
  // reason follows "ignored:", both made lossy UTF-8, so the lone C3 becomes EF BF BD. A measured
  // benchmark's line is its figures, with the median padded to 11 characters, followed by the
  // name.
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
  // The expected lines have no trailing newline, so log_line's result must have none either.
  for (const Case& c : cases) EXPECT_EQ(log_line(c.result), c.line);
}

}  // namespace
}  // namespace suite
