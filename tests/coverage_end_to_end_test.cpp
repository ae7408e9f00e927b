// Coverage counts (gcov) of a test executable whose cases run in worker
// processes: a line run only in cases counts once per run of it, and a
// line run at start-up counts once, not once more in every worker.

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string_view>
#include <unistd.h>

#include "test_support/test_files.hpp"
#include "tests/case_reports.hpp"

namespace suite::testing {
namespace {

constexpr char kStartUpLine[] = "// run at start-up";
constexpr char kCaseLine[] = "// run in a case";

// The fixture at `executable`, whose one source file compiles to `object`.
struct CoverageFixture {
  std::string executable;
  std::string object;
};

// GCOV_COMMAND is gcov, or llvm-cov's gcov for a build with Clang; its first
// word is the program.
bool gcov_is_missing() {
  const std::string_view command = GCOV_COMMAND;
  const std::string program(command.substr(0, command.find(' ')));
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) != 0;
}

// Runs the fixture's two cases on two workers, from counts of zero.
void run_counted(const CoverageFixture& fixture) {
  const std::filesystem::path counts =
      std::filesystem::path(fixture.object).replace_extension(".gcda");
  std::filesystem::remove(counts);
  Invocation invocation;
  invocation.executable = fixture.executable;
  invocation.arguments = {"--test-threads", "2"};
  const Outcome outcome = run_gated(invocation);
  ASSERT_EQ(outcome.exit_status, 0) << outcome.out << outcome.err;
  ASSERT_TRUE(std::filesystem::exists(counts));
}

// The execution count that gcov's listing of the fixture's source gives
// the line ending with `marker`: "#####" for a line never run.
std::string count_of(const CoverageFixture& fixture, const std::string& marker) {
  const TemporaryDirectory directory;
  const std::string command = "cd " + directory.path("") + " && " GCOV_COMMAND " --stdout " +
                              fixture.object + " 2>/dev/null";
  FILE* gcov = popen(command.c_str(), "r");
  std::string listing;
  char buffer[4096];
  std::size_t count;
  while (gcov != nullptr && (count = std::fread(buffer, 1, sizeof buffer, gcov)) > 0)
    listing.append(buffer, count);
  if (gcov != nullptr) pclose(gcov);
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    if (!line.ends_with(marker)) continue;
    const std::size_t start = line.find_first_not_of(' ');
    return line.substr(start, line.find(':') - start);
  }
  return "no line " + marker + " in:\n" + listing;
}

TEST(Coverage, WithLibgcovsFunctionsLinkedEachWorkerCountsOnlyWhatItRan) {
  if (gcov_is_missing()) GTEST_SKIP() << GCOV_COMMAND " is not installed";
  const CoverageFixture fixture{FIXTURE_COVERAGE_LINKED, FIXTURE_COVERAGE_LINKED_OBJECT};
  ASSERT_NO_FATAL_FAILURE(run_counted(fixture));
  // Each of the two cases runs the line once, each in its own worker.
  EXPECT_EQ(count_of(fixture, kCaseLine), "2");
  EXPECT_EQ(count_of(fixture, kStartUpLine), "1");
}

TEST(Coverage, LinesRunInCasesCountAsUsersBuildForCoverage) {
  if (gcov_is_missing()) GTEST_SKIP() << GCOV_COMMAND " is not installed";
  const CoverageFixture fixture{FIXTURE_COVERAGE, FIXTURE_COVERAGE_OBJECT};
  ASSERT_NO_FATAL_FAILURE(run_counted(fixture));
  EXPECT_EQ(count_of(fixture, kCaseLine), "2");
  EXPECT_EQ(count_of(fixture, kStartUpLine), "1");
}

}  // namespace
}  // namespace suite::testing
