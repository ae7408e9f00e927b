#pragma once
// One run's settings, resolved once from the command line and the
// environment, and read alike by the writers and by what runs the cases.

#include <cstdint>
#include <optional>

#include "command_line/run_options.hpp"
#include "driver/suite_table.hpp"
#include "platform/clock.hpp"
#include "platform/io_error.hpp"

namespace suite {

struct RunConfiguration {
  RunOptions options;
  std::uint64_t thread_count = 1;  // cases that may run at once
  // The cases run one at a time in the run's own process: forced on the
  // command line, or the process is being traced (a debugger).
  bool in_process = false;
  bool isolate = false;  // a new worker process for every case
  std::optional<std::uint64_t> case_time_limit_seconds{};  // a worker is killed after it
  Duration timeout_notice{};  // a case running this long is reported once

  // Whether what cases write is kept apart, per case.
  bool capture() const { return !options.no_capture; }
  // Whether cases run side by side, so that reports write each case's line
  // whole when it finishes.
  bool multithreaded() const { return !in_process && thread_count >= 2; }
};

// The configuration of a run of `table` as `options` asks: the thread count,
// and, only when the table holds cases, the variables of test runners and
// of running cases, and whether a debugger traces the process. Fails when
// a test runner's status file cannot be created.
IoResult<RunConfiguration> resolve_run_configuration(RunOptions options, SuiteTable table);

}  // namespace suite
