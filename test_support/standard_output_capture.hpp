#pragma once
// For unit tests: what a piece of code writes to standard output.

#include <functional>
#include <string>

namespace suite {

// Runs `action` with descriptor 1 on a pipe, flushes the standard output
// stream, and returns the bytes that reached the pipe. The output must fit
// in the pipe's buffer (64 KiB), since nothing reads it while `action` runs.
std::string standard_output_of(const std::function<void()>& action);

}  // namespace suite
