#include "driver/outside_runner_variables.hpp"

#include <string>

#include "command_line/environment_settings.hpp"
#include "command_line/number_rule.hpp"
#include "platform/environment.hpp"
#include "platform/fatal_error.hpp"
#include "platform/output_file.hpp"

namespace suite {
namespace {

constexpr const char* kNameFilterVariable = "TESTBRIDGE_TEST_ONLY";
constexpr const char* kTotalShardsVariable = "TEST_TOTAL_SHARDS";
constexpr const char* kShardIndexVariable = "TEST_SHARD_INDEX";
constexpr const char* kShardStatusVariable = "TEST_SHARD_STATUS_FILE";
constexpr const char* kJunitFileVariable = "XML_OUTPUT_FILE";


// The number in `variable`, whose value is `value`; anything else is fatal.
std::uint64_t number_variable(const char* variable, std::string_view value) {
  const auto number = parse_number(value);
  if (!number) fatal_variable_value(variable, value, "a number");
  return *number;
}

// The shard that TEST_TOTAL_SHARDS and TEST_SHARD_INDEX name, when both are
// set. Running every case in every shard would go unnoticed, so a value that
// is not a number, an index not below the total, or one of the two alone is
// fatal.
std::optional<Shard> shard_from_environment() {
  const std::optional<std::string_view> total = environment_text(kTotalShardsVariable);
  const std::optional<std::string_view> index = environment_text(kShardIndexVariable);
  if (!total && !index) return std::nullopt;
  if (!total || !index) {
    std::string message = total ? kTotalShardsVariable : kShardIndexVariable;
    message += " is set, so ";
    message += total ? kShardIndexVariable : kTotalShardsVariable;
    message += " should be too.";
    fatal_error(message);
  }
  Shard shard;
  shard.total = number_variable(kTotalShardsVariable, *total);
  shard.index = number_variable(kShardIndexVariable, *index);
  if (shard.index >= shard.total) {
    std::string expected = "below ";
    expected += kTotalShardsVariable;
    expected += " (";
    expected += *total;
    expected += ')';
    fatal_variable_value(kShardIndexVariable, *index, expected);
  }
  return shard;
}

}  // namespace

IoResult<> adopt_outside_runner_variables(RunOptions& options) {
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
