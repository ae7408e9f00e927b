#include "platform/resource_exhaustion.hpp"

#include <csignal>
#include <new>

#include "platform/fatal_error.hpp"

namespace suite {
namespace {

// A fixed message, and a report that allocates nothing: neither needs the
// memory that has just run out.
[[noreturn]] void report_failed_allocation() { fatal_error("memory allocation failed"); }

}  // namespace

void report_resource_exhaustion() {
  std::set_new_handler(report_failed_allocation);
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace suite
