#pragma once
// Failure reports, and the fatal error report: how the program stops when
// it cannot go on.

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

namespace suite {

// A position in the source: the file as the compiler named it, line, column.
struct SourcePosition {
  std::string_view file;
  std::uint32_t line = 0;
  std::uint32_t column = 0;

  // The position that `where` tells.
  static constexpr SourcePosition of(const std::source_location& where) {
    return {where.file_name(), where.line(), where.column()};
  }
};

// Called with the message of a fatal error before the default report is
// written; it may write to the standard streams.
using FatalErrorHook = void (*)(std::string_view message);

// Installs `hook` in front of the default report; nullptr removes it.
void set_fatal_error_hook(FatalErrorHook hook);

// Writes the fatal error report for `message` on standard error and ends the
// process with kFailureStatus. Allocates nothing, so it serves when memory has
// run out too.
[[noreturn]] void fatal_error(
    std::string_view message,
    std::source_location where = std::source_location::current());

// The same, for a failure at `where`.
[[noreturn]] void fatal_error_at(std::string_view message, const SourcePosition& where);

// The report of a failure of the calling thread at `where`: an empty line,
// the line that names the thread and `where`, and `message`; then, on the
// first report of the process, the line that tells how to see a backtrace,
// or the backtrace itself when one is asked for.
std::string failure_report(std::string_view message, const SourcePosition& where);

// Names the calling thread in its failure reports; an empty name gives it
// back its own ("main" or "<unnamed>").
void set_thread_report_name(std::string_view name);

// Names the threads that have no name of their own, as the case that the
// process runs does for every thread of it; null gives them back theirs.
// `name` lives until it is replaced.
void set_process_report_name(const std::string_view* name);

// Makes the first report, which alone tells how to see a backtrace, one for
// this process and the processes it forks from now on together.
void share_first_report_with_forks();

// True when the backtrace variable asks for a backtrace (set, and not "0").
bool backtrace_requested();

}  // namespace suite
