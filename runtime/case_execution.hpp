#pragma once
// Running one case's body in this process.

#include "driver/worker_protocol.hpp"
#include "runtime/running_case.hpp"

namespace suite {

// Runs the body of `running`'s case on the calling thread, which must work
// for the case, and tells how it ended: its time and, for a benchmark to
// measure, its figures, measured for at most `bench_time_limit`. A
// benchmark is measured when its kind says so (a run that does not measure
// benchmarks hands them over as tests, whose closure runs once).
CaseEnd run_case_body(RunningCase& running, Duration bench_time_limit);

}  // namespace suite
