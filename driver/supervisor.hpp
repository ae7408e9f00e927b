#pragma once
// Running cases in worker processes: the run's process forks them from
// itself, hands out the cases, reads what the workers tell and reports every
// case, and starts a new worker when one ends while a case runs in it.

#include <span>

#include "driver/case_support.hpp"
#include "driver/run_configuration.hpp"

namespace suite {

// Runs `cases` in at most `worker_count` worker processes at once, as
// `configuration` says, benchmarks measured for at most `bench_time_limit`
// each, and reports each through `events`: table order with one worker,
// the order they finish with more. Ignored cases are reported without
// running; a run with nothing to run starts no worker. After a failure
// under --fail-fast no case starts. Every process that a case started is
// killed when its worker ends and when this returns; SIGINT, SIGTERM and
// SIGHUP kill them too before they end the process. Stops at the first
// error of `events`.
IoResult<> supervise_cases(std::span<const TestCase> cases,
                           const RunConfiguration& configuration, std::uint64_t worker_count,
                           Duration bench_time_limit, CaseEvents& events);

}  // namespace suite
