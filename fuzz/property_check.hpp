#pragma once
// Stopping a fuzz target when a property of a result does not hold.

#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace suite::fuzz {

// Stops the process with SIGABRT when `holds` is false, so that the fuzzer
// keeps the input as a crash; `property` names what broke on standard error.
inline void check(bool holds, std::string_view property) {
  if (holds) return;
  (void)::write(STDERR_FILENO, "broken property: ", 17);
  (void)::write(STDERR_FILENO, property.data(), property.size());
  (void)::write(STDERR_FILENO, "\n", 1);
  std::abort();
}

}  // namespace suite::fuzz
