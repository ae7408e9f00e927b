#pragma once
// Running the cases of a run on several threads at once.

#include <span>

#include "platform/io_error.hpp"
#include "platform/process_launcher.hpp"
#include "driver/case_support.hpp"

namespace suite {

// Runs `cases` on up to `plan.thread_count` threads at once, starting them
// in their order. Each thread reports through `events` the cases it starts
// and finishes, one event at a time; the calling thread reports once each
// case that runs longer than the plan's notice. After a failure under
// `stop_on_first_failure` no case starts; the running ones finish and are
// reported. `launcher` is the run's launcher of child processes, for the
// cases that run in one.
IoResult<> run_concurrently(std::span<const TestCase> cases, const RunPlan& plan,
                            const ProcessLauncher* launcher, CaseEvents& events);

}  // namespace suite
