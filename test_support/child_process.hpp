#pragma once
// For tests of code that ends its process: running it in a child.

#include <functional>
#include <string>

namespace suite {

// How a child process ended, and what it wrote to standard error.
struct ChildEnd {
  int exit_status = -1;  // the exit status, or -1 when a signal ended it
  int signal = 0;        // the signal that ended it, or 0
  std::string err;
};

// Runs `action` in a child process forked from this one, with standard
// error on a pipe, and waits for its end. The child exits with status 0 when
// `action` returns.
ChildEnd run_in_child(const std::function<void()>& action);

}  // namespace suite
