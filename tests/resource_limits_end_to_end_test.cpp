// The executable under resource limits: memory or room in a file that runs
// out ends the program with its own report and status 101, never by a
// signal, and what was written before the failure stays.

#include <optional>
#include <regex>

#include <suite/suite.hpp>

#include "test_support/test_files.hpp"
#include "tests/suite_process.hpp"

namespace resource_limits_end_to_end {
using namespace suite;
using namespace suite::testing;
namespace {

const std::string kRunReport =
    "\nrunning 0 tests\n\ntest result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; "
    "0 filtered out; finished in 0.00s\n\n";

// The sanitizers need far more address space than such a limit leaves.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The smallest address-space limit, in whole MiB, under which the executable
// completes a plain run: what its code, libraries and stack take, which a
// static build keeps far below a dynamic one. Nothing when 64 MiB are not
// enough.
std::optional<rlim_t> address_space_of_a_plain_run() {
  for (rlim_t limit = 1 << 20; limit <= rlim_t{64} << 20; limit += 1 << 20) {
    Invocation invocation;
    invocation.limit = ResourceLimit{RLIMIT_AS, limit};
    if (run(invocation).exit_status == 0) return limit;
  }
  return std::nullopt;
}

SUITE_TEST(exhausted_memory_is_a_fatal_error) {
  const std::optional<rlim_t> plain_run = address_space_of_a_plain_run();
  SUITE_ASSERT(plain_run.has_value(), "no plain run within 64 MiB of address space");
  // Room for a plain run and its report, but not for either large input.
  const rlim_t limit = *plain_run + (2 << 20);
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> environment;
  };
  const Case cases[] = {
      {"100,000 arguments", std::vector<std::string>(100'000, "a"), {}},
      {"100,000 TERMINFO_DIRS entries", {},
       {{"TERM", "xterm"}, {"TERMINFO_DIRS", std::string(99'999, ':')}}},
  };
  const std::regex report(
      "\nthread 'main' \\([0-9]+\\) failed at platform/resource_exhaustion\\.cpp:[0-9]+:[0-9]+:\n"
      "memory allocation failed\n"
      "note: run with SUITE_BACKTRACE=1 to display a backtrace\n");
  for (const Case& c : cases) {
    Invocation invocation;
    invocation.arguments = c.arguments;
    invocation.environment = c.environment;
    invocation.limit = ResourceLimit{RLIMIT_AS, limit};
    const Outcome outcome = run(invocation);
    // Both inputs are taken in before any report is written.
    SUITE_CHECK(outcome.out.empty(), c.what, ": the report\n", outcome.out);
    SUITE_CHECK(std::regex_match(outcome.err, report), c.what, ": standard error\n", outcome.err);
    SUITE_CHECK(outcome.exit_status == 101, c.what, ": exit status ", outcome.exit_status);
  }
}
#endif

// ThreadSanitizer's runtime writes where the file-size limit stops it.
#ifndef __SANITIZE_THREAD__
SUITE_TEST(a_file_that_may_not_grow_fails_the_write_after_what_fits) {
  struct Case {
    std::vector<std::string> arguments;
    std::string report;  // what the output holds without a limit
    rlim_t limit;
  };
  const Case cases[] = {
      {{}, kRunReport, 0},
      {{}, kRunReport, 20},  // within "test result: "
      {{}, kRunReport, kRunReport.size()},
      {{"--list"}, "0 tests, 0 benchmarks\n", 5},
  };
  const TemporaryDirectory directory;
  const std::string path = directory.path("report");
  for (const Case& c : cases) {
    Invocation invocation;
    invocation.arguments = c.arguments;
    invocation.output = OutputTarget::file;
    invocation.output_path = path;
    invocation.limit = ResourceLimit{RLIMIT_FSIZE, c.limit};
    const Outcome outcome = run(invocation);
    const bool fits = c.limit >= c.report.size();
    const std::string written = with_zero_elapsed_time(read_file(path));
    SUITE_CHECK(written == c.report.substr(0, c.limit), "limited to ", c.limit, " bytes: wrote\n",
                written);
    SUITE_CHECK(outcome.err == (fits ? ""
                                     : "error: io error when listing tests: Os { code: 27, kind: "
                                       "FileTooLarge, message: \"File too large\" }\n"),
                "limited to ", c.limit, " bytes: standard error\n", outcome.err);
    SUITE_CHECK(outcome.exit_status == (fits ? 0 : 101), "limited to ", c.limit,
                " bytes: exit status ", outcome.exit_status);
  }
}
#endif

}  // namespace
}  // namespace resource_limits_end_to_end
