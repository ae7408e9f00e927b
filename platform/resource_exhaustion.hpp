#pragma once
// Running out of memory or of room in a file as failures that the program
// reports, not as signals that end it.

#include <csignal>

namespace suite {

// The signals whose default action, ending the process, the program gives
// up for its own writes (a reader gone, a file at its size limit), so that
// they fail as errors it reports. Processes that run users' code get the
// default back.
inline constexpr int kSignalsIgnoredForWrites[] = {SIGPIPE, SIGXFSZ};

// From now on, a failed allocation ends the process with the fatal error
// report "memory allocation failed", and a write past the file-size limit
// fails with FileTooLarge instead of raising SIGXFSZ, whose default action
// ends the process.
void report_resource_exhaustion();

}  // namespace suite
