#include "platform/fatal_error.hpp"

#include <atomic>
#include <cstdlib>
#include <execinfo.h>
#include <unistd.h>

#include "platform/environment.hpp"
#include "platform/number_format.hpp"
#include "platform/process_exit.hpp"
#include "platform/standard_output.hpp"

namespace suite {
namespace {

constinit FatalErrorHook installed_hook = nullptr;

// Only the first report of a process tells how to see a backtrace.
constinit std::atomic<bool> first_report_made = false;

constinit thread_local std::string_view thread_report_name;

constexpr const char* kBacktraceVariable = "SUITE_BACKTRACE";

std::string_view current_thread_name() {
  if (!thread_report_name.empty()) return thread_report_name;
  return gettid() == getpid() ? "main" : "<unnamed>";
}

void append_backtrace(std::string& report) {
  void* frames[64];
  const int count = backtrace(frames, 64);
  report += "stack backtrace:\n";
  char** symbols = backtrace_symbols(frames, count);
  if (symbols == nullptr) return;
  for (int i = 0; i < count; ++i) {
    report += "  ";
    report += symbols[i];
    report += '\n';
  }
  std::free(symbols);
}

}  // namespace

void set_fatal_error_hook(FatalErrorHook hook) { installed_hook = hook; }

std::string failure_report(std::string_view message, const SourcePosition& where) {
  std::string report = "\nthread '";
  report += current_thread_name();
  report += "' (";
  append_decimal(report, static_cast<std::uint64_t>(gettid()));
  report += ") failed at ";
  report += where.file;
  report += ':';
  append_decimal(report, where.line);
  report += ':';
  append_decimal(report, where.column);
  report += ":\n";
  report += message;
  report += '\n';
  if (backtrace_requested()) {
    append_backtrace(report);
  } else if (!first_report_made.exchange(true)) {
    report += "note: run with ";
    report += kBacktraceVariable;
    report += "=1 to display a backtrace\n";
  }
  return report;
}

void set_thread_report_name(std::string_view name) { thread_report_name = name; }

bool backtrace_requested() {
  const std::optional<std::string_view> value =
      environment_text(kBacktraceVariable);
  return value && *value != "0";
}

void fatal_error(std::string_view message, std::source_location where) {
  fatal_error_at(message, SourcePosition::of(where));
}

void fatal_error_at(std::string_view message, const SourcePosition& where) {
  if (installed_hook) installed_hook(message);
  // Nothing more can be reported when standard error itself fails.
  (void)write_standard_error(failure_report(message, where));
  exit_process(101);
}

}  // namespace suite
