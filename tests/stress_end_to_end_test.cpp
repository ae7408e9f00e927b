// Many cases printing at the same moment on many threads: each case's
// captured output must be its own, run after run.

#include <gtest/gtest.h>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/suite_process.hpp"

namespace suite::testing {
namespace {

constexpr std::size_t kCases = 2000;
constexpr int kRuns = 20;

// What the stress case numbered `number` prints.
std::string expected_output(const std::string& number) {
  std::string text;
  for (int line = 0; line < 5; ++line) {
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

TEST(StressEndToEnd, EveryCasesCapturedOutputIsItsOwnOnEightThreads) {
  Invocation invocation;
  invocation.executable = FIXTURE_STRESS;
  invocation.arguments = {"-Zunstable-options", "--test-threads", "8", "--show-output",
                          "--format", "json"};
  invocation.environment = {{"SUITE_BOOTSTRAP", "1"}};
  for (int run_number = 0; run_number < kRuns; ++run_number) {
    const Outcome outcome = run(invocation);
    ASSERT_EQ(outcome.exit_status, 0) << outcome.err;
    ASSERT_EQ(outcome.err, "");
    const auto results = results_of(outcome.out);
    ASSERT_EQ(results.size(), kCases) << "run " << run_number;
    for (const auto& [number, text] : results)
      ASSERT_EQ(text, expected_output(number)) << "run " << run_number;
  }
}

}  // namespace
}  // namespace suite::testing
