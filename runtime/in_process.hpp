#pragma once
// Running cases in the run's own process, one at a time on its main thread:
// when the command line forces it, and under a debugger, which follows one
// process more easily than many.

#include <span>

#include "driver/case_support.hpp"

namespace suite {

// Runs `cases` in order on the calling thread, capturing each one's
// descriptors 1 and 2 as a worker does, and reports each through `events`.
// A crash during a case ends the run (kFailureStatus) after writing which case
// ran and its output on standard error; so does an exit during a case, and
// a failure that cannot unwind, whose report follows the case's output.
IoResult<> run_in_process(std::span<const TestCase> cases, const RunConfiguration& configuration,
                          Duration bench_time_limit, CaseEvents& events);

// Gives the calling thread a stack of its own for crash reports, once cases
// run in the process, so that a case whose thread overflows its stack is
// reported too.
void prepare_thread_for_crash_reports();

}  // namespace suite
