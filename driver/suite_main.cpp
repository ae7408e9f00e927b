/*
 * Reads the command line and then shows the usage text, lists the table or runs it, returning the
 * exit status. A rejected command line and any I/O error from listing or running end the process
 * here, after "error: ..." is written on standard error. A completed run returns kSuccessStatus or
 * kFailureStatus according to whether it succeeded.
 */
#include "driver/suite_main.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "command_line/command_line.hpp"
#include "platform/exit_status.hpp"
#include "platform/process_exit.hpp"
#include "platform/standard_output.hpp"
#include "driver/run_control.hpp"
#include "driver/run_configuration.hpp"
#include "driver/writer_selection.hpp"

namespace suite {
namespace {

// Writes "error: {message}" on standard error and ends the process.
[[noreturn]] void exit_with_error(std::string_view message) {
  std::string line = "error: ";
  line += message;
  line += '\n';
  (void)write_standard_error(line);
  exit_process(kFailureStatus);
}

// The longest case name in the whole table, not only in the selection, is what make_run_writer is
// given.
std::size_t longest_name_length(SuiteTable table) {
  std::size_t longest = 0;
  for (const TestCase& test_case : table) longest = std::max(longest, test_case.name.size());
  return longest;
}

// Both list and run send their I/O errors through this one message.
[[noreturn]] void exit_with_io_error(const IoError& error) {
  exit_with_error("io error when listing tests: " + error.detailed());
}

void list(const RunOptions& options, SuiteTable table) {
  const std::unique_ptr<ReportWriter> writer = make_listing_writer(options);
  if (auto listed = list_suite(options, table, *writer); !listed)
    exit_with_io_error(listed.error());
}

int run(RunOptions options, SuiteTable table, std::string_view program_name) {
  // The lambda lets SUITE_TRY_ASSIGN and SUITE_TRY return early with an error into success, so
  // that every failure, whether from resolving the configuration, adding the JUnit copy or
  // running, is handled in one place below.
  IoResult<bool> success = [&]() -> IoResult<bool> {
    SUITE_TRY_ASSIGN(const RunConfiguration configuration,
                     resolve_run_configuration(std::move(options), table));
    std::unique_ptr<ReportWriter> writer =
        make_run_writer(configuration, program_name, longest_name_length(table));
    // The JUnit copy is added to the writer before the run, so that it sees every event.
    if (configuration.options.junit_copy_path) {
      SUITE_TRY(add_junit_copy(writer, *configuration.options.junit_copy_path, program_name));
    }
    return run_suite(configuration, table, *writer);
  }();
  if (!success) exit_with_io_error(success.error());
  return *success ? kSuccessStatus : kFailureStatus;
}

}  // namespace

int suite_main(SuiteTable table, std::span<const std::string_view> arguments) {
  CommandLineOutcome outcome = read_command_line(arguments);
  if (std::holds_alternative<UsageShown>(outcome)) return kSuccessStatus;
  if (const auto* rejected = std::get_if<Rejected>(&outcome)) exit_with_error(rejected->message);

  RunOptions& options = std::get<Accepted>(outcome).options;
  if (options.list_only) {
    list(options, table);
    return kSuccessStatus;
  }
  // The program name is the first argument, or empty when the process got no arguments.
  return run(std::move(options), table,
             arguments.empty() ? std::string_view() : arguments.front());
}

}  // namespace suite
