/*
 * Adopts the settings a test runner passes through environment variables: a name filter, a shard
 * and a JUnit copy path.
 */
#include "suite/test_runner.hpp"

#include "command_line/environment_settings.hpp"
#include "platform/environment.hpp"
#include "platform/output_file.hpp"

namespace suite {
namespace {

constexpr const char* kNameFilterVariable = "TESTBRIDGE_TEST_ONLY";
constexpr const char* kShardStatusVariable = "TEST_SHARD_STATUS_FILE";
constexpr const char* kJunitFileVariable = "XML_OUTPUT_FILE";

}  // namespace

IoResult<> adopt_test_runner_settings(RunOptions& options) {
  // An empty filter variable adds no filter.
  if (const auto filter = environment_text(kNameFilterVariable); filter && !filter->empty())
    options.name_filters.push_back(*filter);
  options.shard = shard_from_environment();
  if (options.shard) {
    // The runner learns from the file that the executable honoured its shard.
    if (const auto status_path = environment_text(kShardStatusVariable))
      SUITE_TRY(OutputFile::create(*status_path));
  }
  options.junit_copy_path = environment_text(kJunitFileVariable);
  return {};
}

}  // namespace suite
