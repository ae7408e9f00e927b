#pragma once
// A worker process's side of a run.

#include <span>

#include "driver/case_support.hpp"

namespace suite {

// Runs the cases that the run hands out, one at a time on the calling
// (main) thread, with descriptors 1 and 2 going to the channel for each
// case while output is captured, and tells the run how each went. Ends the
// process once the run has nothing more for it, or after a failure that
// cannot unwind.
[[noreturn]] void serve_as_worker(std::span<const TestCase> cases, const WorkerSetup& setup);

}  // namespace suite
