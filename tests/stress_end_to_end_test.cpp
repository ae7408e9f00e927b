// Many cases printing at the same moment on many threads: each case's
// captured output must be its own, run after run.

#include <string_view>
#include <utility>
#include <vector>

#include <suite/suite.hpp>

#include "tests/suite_process.hpp"

namespace stress_end_to_end {
using namespace suite::testing;
namespace {

// The stress fixture must report exactly this many passing cases on every run.
constexpr std::size_t kCases = 2000;
// How threads interleave differs from run to run, so the whole check is repeated this many times.
constexpr int kRuns = 20;

// What the stress case numbered `number` prints.
std::string expected_output(const std::string& number) {
  std::string text;
  for (int line = 0; line < 5; ++line) {
    // "\\n" is a backslash followed by n: a line feed as json escapes it, because the captured
    // text is compared in its escaped form. Each case prints ten lines, one "line" and one
    // "printf" for each of 0 to 4.
    text += "case " + number + " line " + std::to_string(line) + "\\n";
    text += "case " + number + " printf " + std::to_string(line) + "\\n";
  }
  return text;
}

// The number and the stdout text of each result line of `json`.
std::vector<std::pair<std::string, std::string>> results_of(const std::string& json) {
  static constexpr std::string_view kStart = R"({ "type": "test", "name": "stress::case_)";
  static constexpr std::string_view kMiddle = R"(", "event": "ok", "stdout": ")";
  std::vector<std::pair<std::string, std::string>> results;
  std::size_t at = 0;
  // Each search resumes at the end of the previous match. A result line without the middle or the
  // closing part stops the scan, and the shorter list then fails the count check.
  while ((at = json.find(kStart, at)) != std::string::npos) {
    const std::size_t number = at + kStart.size();
    const std::size_t middle = json.find(kMiddle, number);
    const std::size_t text = middle + kMiddle.size();
    const std::size_t end = json.find("\" }\n", text);
    if (middle == std::string::npos || end == std::string::npos) break;
    results.emplace_back(json.substr(number, middle - number), json.substr(text, end - text));
    at = end;
  }
  return results;
}

SUITE_TEST(every_cases_captured_output_is_its_own_on_eight_threads) {
  Invocation invocation;
  invocation.executable = FIXTURE_STRESS;
  // `--show-output` puts each case's captured standard output into the "stdout" field of its ok
  // line, which is what results_of reads.
  invocation.arguments = {"-Zunstable-options", "--test-threads", "8", "--show-output",
                          "--format", "json"};
  invocation.environment = {{"SUITE_BOOTSTRAP", "1"}};
  for (int run_number = 0; run_number < kRuns; ++run_number) {
    const Outcome outcome = run(invocation);
    SUITE_ASSERT(outcome.exit_status == 0, "run ", run_number, " ended with ", outcome.exit_status,
                 ":\n", outcome.err);
    SUITE_ASSERT_EQ(outcome.err, "");
    const auto results = results_of(outcome.out);
    SUITE_ASSERT(results.size() == kCases, "run ", run_number, " reported ", results.size(),
                 " cases");
    // Every case must find exactly its own ten lines, in order, with no bytes from any other case.
    for (const auto& [number, text] : results) {
      SUITE_ASSERT(text == expected_output(number), "run ", run_number, ": case ", number,
                   " captured\n", text);
    }
  }
}

}  // namespace
}  // namespace stress_end_to_end
