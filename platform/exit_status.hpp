#pragma once
// The statuses that the process ends with, as users and test runners read
// them.

namespace suite {

// The usage text, a successful listing, or a successful run.
inline constexpr int kSuccessStatus = 0;
// Everything else: a run in which cases failed, a refused command line, a
// failed write of the report, a fatal error, a crash or an exit during a
// case run in the run's own process.
inline constexpr int kFailureStatus = 101;

}  // namespace suite
