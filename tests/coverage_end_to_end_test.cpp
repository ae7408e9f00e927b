// Coverage counts (gcov) of a test executable whose cases run in worker
// processes: a line run only in cases counts once per run of it, and a
// line run at start-up counts once, not once more in every worker.

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <suite/suite.hpp>

#include "test_support/test_files.hpp"
#include "tests/case_reports.hpp"

namespace coverage_end_to_end {
using namespace suite;
using namespace suite::testing;
namespace {

constexpr char kStartUpLine[] = "// run at start-up";
constexpr char kCaseLine[] = "// run in a case";

// The fixture at `executable`, whose one source file compiles to `object`.
struct CoverageFixture {
  std::string executable;
  std::string object;
};

// The program that GCOV_COMMAND runs: gcov, or llvm-cov for a build with
// Clang, whose gcov is its first argument. The case fails when it is
// missing.
std::string gcov_command() {
  const std::string_view command = GCOV_COMMAND;
  const std::string_view program = command.substr(0, command.find(' '));
  return required_program(std::string(program)) + std::string(command.substr(program.size()));
}

// Runs the fixture's two cases on two workers, from counts of zero; the
// case ends when they do not leave their counts.
void run_counted(const CoverageFixture& fixture) {
  const std::filesystem::path counts =
      std::filesystem::path(fixture.object).replace_extension(".gcda");
  std::filesystem::remove(counts);
  Invocation invocation;
  invocation.executable = fixture.executable;
  invocation.arguments = {"--test-threads", "2"};
  const Outcome outcome = run_gated(invocation);
  SUITE_ASSERT(outcome.exit_status == 0, "the run ended with ", outcome.exit_status, ":\n",
               outcome.out, outcome.err);
  SUITE_ASSERT(std::filesystem::exists(counts), "no counts in ", counts.string());
}

// The execution count that gcov's listing of the fixture's source gives
// the line ending with `marker`: "#####" for a line never run.
std::string count_of(const CoverageFixture& fixture, const std::string& marker) {
  const TemporaryDirectory directory;
  const std::string command = "cd " + directory.path("") + " && " + gcov_command() +
                              " --stdout " + fixture.object + " 2>/dev/null";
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

SUITE_TEST(with_libgcovs_functions_linked_each_worker_counts_only_what_it_ran) {
  gcov_command();
  const CoverageFixture fixture{FIXTURE_COVERAGE_LINKED, FIXTURE_COVERAGE_LINKED_OBJECT};
  run_counted(fixture);
  // Each of the two cases runs the line once, each in its own worker.
  SUITE_CHECK_EQ(count_of(fixture, kCaseLine), "2");
  SUITE_CHECK_EQ(count_of(fixture, kStartUpLine), "1");
}

SUITE_TEST(lines_run_in_cases_count_as_users_build_for_coverage) {
  gcov_command();
  const CoverageFixture fixture{FIXTURE_COVERAGE, FIXTURE_COVERAGE_OBJECT};
  run_counted(fixture);
  SUITE_CHECK_EQ(count_of(fixture, kCaseLine), "2");
  SUITE_CHECK_EQ(count_of(fixture, kStartUpLine), "1");
}

}  // namespace
}  // namespace coverage_end_to_end
