// Fuzzing read_command_line over argument lists together with the values of
// the environment variables that it and default_thread_count read.
//
// Input: one byte whose bits say which of kVariables are set, then fields
// separated by NUL bytes: the values of the set variables in kVariables
// order (missing ones empty), then the arguments, the program name first.
//
// The fatal error path normally ends the process. Here its hook throws
// FatalStop, which unwinds read_command_line like any exception, running
// every destructor on the way, so a malformed environment value ends only
// the current input. Arguments that are not UTF-8 never reach the command
// line (the entry stops on them first), so such inputs are skipped.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "command_line/command_line.hpp"
#include "command_line/environment_settings.hpp"
#include "fuzz/fuzz_input.hpp"
#include "fuzz/property_check.hpp"
#include "platform/fatal_error.hpp"
#include "platform/standard_output.hpp"
#include "platform/utf8.hpp"

namespace {

using suite::fuzz::check;

// The variables, one bit of the input's first byte each.
constexpr const char* kVariables[] = {
    "SUITE_BOOTSTRAP",    "SUITE_NOCAPTURE",        "SUITE_SHUFFLE",
    "SUITE_SHUFFLE_SEED", "SUITE_TIME_UNIT",        "SUITE_TIME_INTEGRATION",
    "SUITE_TIME_DOC",     "SUITE_TEST_THREADS",
};
constexpr std::size_t kBootstrapBit = 0;
constexpr std::size_t kThreadCountBit = 7;

// What the fatal error hook throws in place of ending the process.
struct FatalStop {
  std::string message;
};

void throw_fatal_stop(std::string_view message) { throw FatalStop{std::string(message)}; }

// Points descriptor 1 at an in-memory file, so that the target can tell
// whether anything was written on standard output.
void capture_standard_output() {
  const int file = memfd_create("standard-output", 0);
  check(file >= 0 && dup2(file, STDOUT_FILENO) == STDOUT_FILENO, "memfd as standard output");
  close(file);
}

// The bytes written on standard output since the last call, which forgets them.
std::size_t take_standard_output() {
  (void)suite::standard_output().flush();
  const off_t size = lseek(STDOUT_FILENO, 0, SEEK_CUR);
  check(size >= 0 && ftruncate(STDOUT_FILENO, 0) == 0 && lseek(STDOUT_FILENO, 0, SEEK_SET) == 0,
        "reset the captured standard output");
  return static_cast<std::size_t>(size);
}

// What one call came to: an outcome, or the message of a fatal error.
using Result = std::variant<suite::CommandLineOutcome, FatalStop>;

Result read(std::span<const std::string_view> arguments) {
  try {
    return suite::read_command_line(arguments);
  } catch (FatalStop& stop) {
    return std::move(stop);
  }
}

bool same(const Result& a, const Result& b) {
  if (a.index() != b.index()) return false;
  if (const auto* stop = std::get_if<FatalStop>(&a))
    return stop->message == std::get<FatalStop>(b).message;
  const auto& x = std::get<suite::CommandLineOutcome>(a);
  const auto& y = std::get<suite::CommandLineOutcome>(b);
  if (x.index() != y.index()) return false;
  if (const auto* rejected = std::get_if<suite::Rejected>(&x))
    return rejected->message == std::get<suite::Rejected>(y).message;
  if (const auto* accepted = std::get_if<suite::Accepted>(&x))
    return accepted->options == std::get<suite::Accepted>(y).options;
  return true;
}

// True when `view` lies inside one of `arguments`: the options keep views
// of the process's arguments, never copies.
bool views_an_argument(std::string_view view, std::span<const std::string_view> arguments) {
  for (const std::string_view argument : arguments)
    if (view.data() >= argument.data() &&
        view.data() + view.size() <= argument.data() + argument.size())
      return true;
  return false;
}

bool band_is_ordered(const suite::TimeBand& band) {
  const auto& [warn, critical] = band;
  return warn.nanoseconds < 1'000'000'000 && critical.nanoseconds < 1'000'000'000 &&
         (warn.seconds < critical.seconds ||
          (warn.seconds == critical.seconds && warn.nanoseconds <= critical.nanoseconds));
}

void check_accepted(const suite::RunOptions& options,
                    std::span<const std::string_view> arguments, bool bootstrap_set) {
  const auto given = arguments.empty() ? arguments : arguments.subspan(1);
  for (const std::string_view filter : options.name_filters)
    check(views_an_argument(filter, given), "a name filter views an argument");
  for (const std::string_view filter : options.skip_filters)
    check(views_an_argument(filter, given), "a skip filter views an argument");
  if (options.log_path)
    check(views_an_argument(*options.log_path, given), "the log path views an argument");
  check(options.include_tests || options.measure_benchmarks, "some kind of case takes part");
  check(!options.thread_count || *options.thread_count > 0, "a given thread count is positive");

  const bool gated = options.force_in_process || options.exclude_must_fail ||
                     options.stop_on_first_failure || options.time_limits ||
                     options.shuffle_order || options.order_seed ||
                     options.report_format == suite::ReportFormat::json ||
                     options.report_format == suite::ReportFormat::junit;
  check(!gated || bootstrap_set, "gated settings need the bootstrap variable");
  if (options.time_limits) {
    check(band_is_ordered(options.time_limits->unit_band), "unit band ordered");
    check(band_is_ordered(options.time_limits->integration_band), "integration band ordered");
    check(band_is_ordered(options.time_limits->doc_band), "doc band ordered");
  }

  // Without any option every argument is a filter and every setting but
  // capture keeps its default.
  bool any_option = false;
  for (const std::string_view argument : given)
    any_option = any_option || (argument.size() >= 2 && argument.front() == '-');
  if (!any_option) {
    suite::RunOptions plain;
    plain.name_filters.assign(given.begin(), given.end());
    plain.no_capture = options.no_capture;
    check(options == plain, "option-free arguments are all filters");
  }
}

void check_outcome(const Result& result, std::span<const std::string_view> arguments,
                   bool bootstrap_set, std::size_t output_bytes) {
  if (const auto* stop = std::get_if<FatalStop>(&result)) {
    check(!stop->message.empty(), "a fatal message is not empty");
    // The shuffle-seed and time variables are read only behind the gate.
    check(bootstrap_set, "a fatal environment value needs the open gate");
    return;
  }
  const auto& outcome = std::get<suite::CommandLineOutcome>(result);
  check(std::holds_alternative<suite::UsageShown>(outcome) == (output_bytes > 0),
        "standard output is written for the usage text only");
  if (const auto* rejected = std::get_if<suite::Rejected>(&outcome)) {
    const std::string_view message = rejected->message;
    check(!message.empty(), "a rejection has a message");
    check(!message.starts_with("error:"), "the caller adds the error prefix");
    bool argument_has_line_feed = false;
    for (const std::string_view argument : arguments)
      argument_has_line_feed = argument_has_line_feed || argument.contains('\n');
    check(argument_has_line_feed || !message.contains('\n'),
          "a rejection is one line unless an argument brought a line feed");
    check(suite::is_valid_utf8(message), "a rejection is text");
  }
  if (const auto* accepted = std::get_if<suite::Accepted>(&outcome))
    check_accepted(accepted->options, arguments, bootstrap_set);
}

void check_default_thread_count(bool variable_set) {
  try {
    check(suite::default_thread_count() > 0, "the default thread count is positive");
  } catch (const FatalStop& stop) {
    check(variable_set && !stop.message.empty(), "only a set thread-count variable is fatal");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool prepared = [] {
    suite::set_fatal_error_hook(throw_fatal_stop);
    capture_standard_output();
    return true;
  }();
  (void)prepared;

  const std::uint8_t mask = size > 0 ? data[0] : 0;
  const std::vector<std::string_view> fields =
      suite::fuzz::nul_separated_fields(suite::fuzz::as_text(data + (size > 0), size - (size > 0)));
  std::size_t next = 0;
  for (std::size_t bit = 0; bit < std::size(kVariables); ++bit) {
    if ((mask >> bit & 1) == 0) {
      unsetenv(kVariables[bit]);
      continue;
    }
    const std::string value(next < fields.size() ? fields[next] : std::string_view());
    ++next;
    setenv(kVariables[bit], value.c_str(), 1);
  }
  const std::span<const std::string_view> arguments =
      std::span(fields).subspan(std::min(next, fields.size()));
  for (const std::string_view argument : arguments)
    if (!suite::is_valid_utf8(argument)) return -1;

  const bool bootstrap_set = (mask >> kBootstrapBit & 1) != 0;
  const Result first = read(arguments);
  check_outcome(first, arguments, bootstrap_set, take_standard_output());
  const Result second = read(arguments);
  check(same(first, second), "the same input gives the same outcome");
  take_standard_output();
  check_default_thread_count((mask >> kThreadCountBit & 1) != 0);
  return 0;
}
