/*
 * Turns the process arguments into a listing or a run, and into the process exit status. Every
 * argument must be valid UTF-8 before the command line is read. A shown usage returns, a rejection
 * exits with status 101, and accepted options choose between listing and running. An I/O error
 * from either path, or a run whose result is false, also exits with 101.
 */
#include "suite/suite_main.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "command_line/command_line.hpp"
#include "platform/fatal_error.hpp"
#include "platform/process_exit.hpp"
#include "platform/standard_output.hpp"
#include "platform/utf8.hpp"
#include "suite/output_capture.hpp"
#include "suite/run_control.hpp"
#include "suite/writer_selection.hpp"

namespace suite {
namespace {

constexpr int kFailureStatus = 101;

std::vector<std::string_view> arguments_as_text(std::span<const char* const> arguments) {
  std::vector<std::string_view> texts;
  texts.reserve(arguments.size());
  for (const char* argument : arguments) {
    const std::string_view text(argument);
    // An argument that is not valid UTF-8 is fatal before any option is read.
    if (!is_valid_utf8(text)) {
      std::string message = "could not convert argument to text: ";
      append_quoted(message, text);
      fatal_error(message);
    }
    texts.push_back(text);
  }
  return texts;
}

// Writes "error: {message}" on standard error and ends the process.
[[noreturn]] void exit_with_error(std::string_view message) {
  std::string line = "error: ";
  line += message;
  line += '\n';
  (void)write_standard_error(line);
  exit_process(kFailureStatus);
}

std::size_t longest_name_length(SuiteTable table) {
  std::size_t longest = 0;
  for (const TestCase& test_case : table) longest = std::max(longest, test_case.name.size());
  return longest;
}

[[noreturn]] void exit_with_io_error(const IoError& error) {
  exit_with_error("io error when listing tests: " + error.detailed());
}

void list(const RunOptions& options, SuiteTable table) {
  const std::unique_ptr<ReportWriter> writer = make_listing_writer(options);
  if (auto listed = list_suite(options, table, *writer); !listed)
    exit_with_io_error(listed.error());
}

void run(const RunOptions& options, SuiteTable table, std::string_view program_name) {
  // Capture hooks are installed only when output is captured.
  if (!options.no_capture) install_capture_hooks();
  // The lambda scopes the writer, so the writer is destroyed before the fatal-error hook is
  // removed.
  IoResult<bool> success = [&] {
    const std::unique_ptr<ReportWriter> writer =
        make_run_writer(options, program_name, longest_name_length(table));
    return run_suite(options, table, *writer);
  }();
  remove_fatal_error_hook();
  if (!success) exit_with_io_error(success.error());
  if (!*success) exit_process(kFailureStatus);
}

}  // namespace

void suite_main(SuiteTable table, std::span<const char* const> arguments) {
  const std::vector<std::string_view> texts = arguments_as_text(arguments);

  CommandLineOutcome outcome = read_command_line(texts);
  // After usage is shown, returning lets main exit with status 0.
  if (std::holds_alternative<UsageShown>(outcome)) return;
  if (const auto* rejected = std::get_if<Rejected>(&outcome)) exit_with_error(rejected->message);

  const RunOptions& options = std::get<Accepted>(outcome).options;
  // A run gets the first argument as its program name, or an empty name when there are no
  // arguments.
  if (options.list_only)
    list(options, table);
  else
    run(options, table, texts.empty() ? std::string_view() : texts.front());
}

}  // namespace suite
