/*
 * Reads the suite's settings from environment variables, one reader per setting, and each reader
 * looks at its variable only when it is called. Flag readers treat an absent value or "0" as off.
 * Number readers go through parse_number and end the program through fatal_variable_value or
 * fatal_error when a value is malformed. Durations are given in milliseconds and turned into
 * Duration by milliseconds(). Each of the three time bands parses a "WARN,CRITICAL" pair and falls
 * back to its BandSource defaults when its variable is unset.
 */
#include "command_line/environment_settings.hpp"

#include <string>
#include <string_view>

#include "command_line/number_rule.hpp"
#include "platform/environment.hpp"
#include "platform/fatal_error.hpp"
#include "platform/processor_count.hpp"

namespace suite {
namespace {

constexpr const char* kBootstrapVariable = "SUITE_BOOTSTRAP";
constexpr const char* kNoCaptureVariable = "SUITE_NOCAPTURE";
constexpr const char* kShuffleVariable = "SUITE_SHUFFLE";
constexpr const char* kShuffleSeedVariable = "SUITE_SHUFFLE_SEED";
constexpr const char* kThreadCountVariable = "SUITE_TEST_THREADS";
constexpr const char* kIsolateVariable = "SUITE_ISOLATE";
constexpr const char* kCaseTimeLimitVariable = "SUITE_CASE_TIME_LIMIT";
constexpr const char* kTimeoutNoticeVariable = "SUITE_TIMEOUT_NOTICE_MS";
constexpr const char* kBenchTimeLimitVariable = "SUITE_BENCH_TIME_LIMIT";

// A case running this long is reported once as running long.
constexpr std::uint64_t kDefaultTimeoutNoticeMs = 60'000;
// Measuring one benchmark takes at most this long.
constexpr std::uint64_t kDefaultBenchTimeLimitMs = 3000;

// A duration band's variable and its default in milliseconds.
struct BandSource {
  const char* variable;
  std::uint64_t default_warn_ms;
  std::uint64_t default_critical_ms;
};

// When its variable is unset, a unit case warns after 50 ms and turns critical after 100 ms; the
// integration and doc bands both use 500 and 1000.
constexpr BandSource kUnitBand = {"SUITE_TIME_UNIT", 50, 100};
constexpr BandSource kIntegrationBand = {"SUITE_TIME_INTEGRATION", 500, 1000};
constexpr BandSource kDocBand = {"SUITE_TIME_DOC", 500, 1000};

// Splits a millisecond count into count / 1000 and the remaining milliseconds times a million, so
// 1500 gives {1, 500000000} and 60000 gives {60, 0}. The remainder part is at most 999000000, so
// it fits the uint32_t for any count, even UINT64_MAX.
Duration milliseconds(std::uint64_t count) {
  return {count / 1000, static_cast<std::uint32_t>(count % 1000 * 1'000'000)};
}

// A positive number variable, when set; any other value is fatal, its
// message saying that the value should be `expected`.
std::optional<std::uint64_t> positive_number_variable(
    const char* variable, std::string_view expected = "a positive integer") {
  const std::optional<std::string_view> value = environment_text(variable);
  if (!value) return std::nullopt;
  const auto number = parse_number(*value);
  // Zero is rejected along with unparsable text. fatal_variable_value does not return, so the
  // dereference below is reached only with a number of at least 1.
  if (!number || *number == 0) fatal_variable_value(variable, *value, expected);
  return *number;
}

// A flag variable: absent gives false, "0" false, anything else true.
bool flag_variable(const char* variable) {
  const std::optional<std::string_view> value = environment_text(variable);
  // A variable that is set but empty counts as on, and so does "false": only the exact text "0"
  // turns the flag off.
  return value && *value != "0";
}

// Parses one side of a band pair. An empty side, as in ",500", and anything else that parse_number
// rejects are fatal, and the message names the variable.
std::uint64_t band_side(const char* variable, std::string_view side) {
  const auto number = parse_number(side);
  if (!number) {
    std::string message = "Duration value in variable ";
    message += variable;
    message += " is expected to be a number, but got ";
    message += side;
    fatal_error(message);
  }
  return *number;
}

TimeBand band_from_environment(const BandSource& source) {
  const std::optional<std::string_view> value = environment_text(source.variable);
  if (!value) {
    return {milliseconds(source.default_warn_ms),
            milliseconds(source.default_critical_ms)};
  }
  // Only the first comma splits. "500,2000,3" leaves "2000,3" for the critical side, and band_side
  // rejects it.
  const std::size_t comma = value->find(',');
  if (comma == std::string_view::npos) {
    std::string message = "Duration variable ";
    message += source.variable;
    message += " expected to have 2 numbers separated by comma, but got ";
    message += *value;
    fatal_error(message);
  }
  const std::uint64_t warn = band_side(source.variable, value->substr(0, comma));
  const std::uint64_t critical = band_side(source.variable, value->substr(comma + 1));
  // Equal sides pass, so "500,500" is a valid band, while "2000,500" is fatal.
  if (warn > critical)
    fatal_error("Test execution warn time should be less or equal to the critical time");
  return {milliseconds(warn), milliseconds(critical)};
}

}  // namespace

void fatal_variable_value(const char* variable, std::string_view value,
                          std::string_view expected) {
  std::string message = variable;
  message += " is `";
  message += value;
  message += "`, should be ";
  message += expected;
  message += '.';
  fatal_error(message);
}

bool bootstrap_variable_present() {
  // Presence alone counts, so even an empty value returns true.
  return environment_text(kBootstrapVariable).has_value();
}

bool no_capture_from_environment() { return flag_variable(kNoCaptureVariable); }

bool shuffle_from_environment() { return flag_variable(kShuffleVariable); }

std::optional<std::uint64_t> shuffle_seed_from_environment() {
  const std::optional<std::string_view> value = environment_text(kShuffleSeedVariable);
  if (!value) return std::nullopt;
  // Unlike the positive-number readers, this reader accepts a seed of 0.
  const auto seed = parse_number(*value);
  if (!seed) fatal_variable_value(kShuffleSeedVariable, *value, "a number");
  return *seed;
}

TimeLimits time_limits_from_environment(bool fail_on_excess) {
  TimeLimits limits;
  limits.fail_on_excess = fail_on_excess;
  // Bands are read in the order unit, integration, doc, so when several variables are malformed,
  // the unit one is reported. show_times keeps its default of false.
  limits.unit_band = band_from_environment(kUnitBand);
  limits.integration_band = band_from_environment(kIntegrationBand);
  limits.doc_band = band_from_environment(kDocBand);
  return limits;
}

std::uint64_t default_thread_count() {
  if (const auto count = positive_number_variable(kThreadCountVariable)) return *count;
  // The variable takes precedence over the processor count, and 1 is used when that count is
  // unknown.
  return available_processor_count().value_or(1);
}

bool isolation_from_environment() { return flag_variable(kIsolateVariable); }

std::optional<std::uint64_t> case_time_limit_from_environment() {
  // A billion seconds is some 31 years: a larger limit is a mistake, and
  // deadlines computed from it must not overflow.
  constexpr std::uint64_t kLongestLimit = 1'000'000'000;
  const std::optional<std::string_view> value = environment_text(kCaseTimeLimitVariable);
  if (!value) return std::nullopt;
  const auto seconds = parse_number(*value);
  // 1000000000 passes, while 1000000001, 0 and any non-number are fatal.
  if (!seconds || *seconds == 0 || *seconds > kLongestLimit)
    fatal_variable_value(kCaseTimeLimitVariable, *value, "a positive integer of at most 1000000000");
  return *seconds;
}

Duration timeout_notice_from_environment() {
  // When the variable is unset, 60000 ms is used, which milliseconds() turns into 60 seconds.
  return milliseconds(
      positive_number_variable(kTimeoutNoticeVariable).value_or(kDefaultTimeoutNoticeMs));
}

Duration bench_time_limit_from_environment() {
  // Passes its own expected text so that the fatal message speaks of milliseconds. When the
  // variable is unset, 3000 ms, or 3 seconds, is used.
  return milliseconds(
      positive_number_variable(kBenchTimeLimitVariable, "a positive number of milliseconds")
          .value_or(kDefaultBenchTimeLimitMs));
}

}  // namespace suite
