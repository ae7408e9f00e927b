// A benchmark's figures, as the console report and the log file show them.

#include "report/bench_text.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <suite/suite.hpp>

namespace bench_text {
using namespace suite;
namespace {

SUITE_TEST(groups_thousands_and_aligns_the_median) {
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
    std::string out = "x";
    append_bench_text(out, c.bench);
    const std::string expected = "x" + std::string(c.text);
    SUITE_CHECK(out == expected, "median ", c.bench.median, ": got \"", out, "\", expected \"",
                expected, "\"");
  }
}

}  // namespace
}  // namespace bench_text
