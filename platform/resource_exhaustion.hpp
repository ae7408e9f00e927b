#pragma once
// Running out of memory or of room in a file as failures that the program
// reports, not as signals that end it.

namespace suite {

// From now on, a failed allocation ends the process with the fatal error
// report "memory allocation failed", and a write past the file-size limit
// fails with FileTooLarge instead of raising SIGXFSZ, whose default action
// ends the process.
void report_resource_exhaustion();

}  // namespace suite
