// The executable under resource limits: memory or room in a file that runs
// out ends the program with its own report and status 101, never by a
// signal, and what was written before the failure stays.

#include <gtest/gtest.h>
#include <regex>

#include "test_support/test_files.hpp"
#include "tests/suite_process.hpp"

namespace suite::testing {
namespace {

const std::string kRunReport =
    "\nrunning 0 tests\n\ntest result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; "
    "0 filtered out; finished in 0.00s\n\n";

// The smallest address-space limit, in whole MiB, under which the executable
// completes a plain run: what its code, libraries and stack take, which a
// static build keeps far below a dynamic one.
rlim_t address_space_of_a_plain_run() {
  for (rlim_t limit = 1 << 20; limit <= rlim_t{64} << 20; limit += 1 << 20) {
    Invocation invocation;
    invocation.limit = ResourceLimit{RLIMIT_AS, limit};
    if (run(invocation).exit_status == 0) return limit;
  }
  ADD_FAILURE() << "no plain run within 64 MiB of address space";
  return 0;
}

TEST(ResourceLimits, ExhaustedMemoryIsAFatalError) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers need far more address space than such a limit leaves";
#endif
  // Room for a plain run and its report, but not for either large input.
  const rlim_t limit = address_space_of_a_plain_run() + (2 << 20);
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
    EXPECT_EQ(outcome.out, "") << c.what;
    EXPECT_TRUE(std::regex_match(outcome.err, report)) << c.what << ": " << outcome.err;
    EXPECT_EQ(outcome.exit_status, 101) << c.what;
  }
}

TEST(ResourceLimits, AFileThatMayNotGrowFailsTheWriteAfterWhatFits) {
#ifdef __SANITIZE_THREAD__
  GTEST_SKIP() << "ThreadSanitizer's runtime writes where the file-size limit stops it";
#endif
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
    EXPECT_EQ(with_zero_elapsed_time(read_file(path)), c.report.substr(0, c.limit)) << c.limit;
    EXPECT_EQ(outcome.err, fits ? ""
                                : "error: io error when listing tests: Os { code: 27, kind: "
                                  "FileTooLarge, message: \"File too large\" }\n")
        << c.limit;
    EXPECT_EQ(outcome.exit_status, fits ? 0 : 101) << c.limit;
  }
}

}  // namespace
}  // namespace suite::testing
