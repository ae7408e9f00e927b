#pragma once
// Running a case in a child process of its own, so that a failure that
// cannot unwind, a crash or a hang ends only the child. The executable is
// started once more for the run, as the launcher of its child processes,
// and forks a child for each case: each starts from the executable's fresh
// state, without the cost of starting the executable each time.

#include <optional>

#include "platform/io_error.hpp"
#include "platform/process_launcher.hpp"
#include "report/report_writer.hpp"
#include "runtime/case_execution.hpp"

namespace suite {

// Starts the launcher of the run's child processes: this executable again,
// with this process's environment and standard output and error.
IoResult<ProcessLauncher> start_case_launcher();

// Runs `test_case` in a child process that `launcher` forks, and tells how
// it went: exit status 0 is a pass, 101 a failure with the message the
// child reports, anything else a failure with a message that says how the
// child ended.
CaseResult execute_in_child(const TestCase& test_case, const ExecutionSettings& settings,
                            const ProcessLauncher& launcher);

// The launcher's side: serves the run's requests, running each case in a
// child that reports a failure's message to the run and ends with status 0
// or 101; ends the process when the run closes the connection.
[[noreturn]] void serve_as_launcher();

}  // namespace suite
