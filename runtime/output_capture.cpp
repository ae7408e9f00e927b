#include "runtime/output_capture.hpp"

#include "platform/fatal_error.hpp"
#include "platform/standard_output.hpp"
#include "platform/thread_start.hpp"
#include "runtime/running_case.hpp"

namespace suite {
namespace {

// The process is ending: standard error stays locked so that no other
// thread writes into the report, and the captured output is written as far
// as standard output still takes it.
void write_capture_before_fatal_report(std::string_view) {
  pthread_mutex_lock(&standard_error_mutex());
  const StreamLock output_lock = standard_output().lock();
  if (const std::shared_ptr<RunningCase>& running = current_case()) {
    running->write_output_before_exit();
  }
  (void)standard_output().flush();
}

std::function<void()> inherit_running_case() {
  return [running = current_case()] {
    current_case() = running;
    if (running) set_thread_report_name(running->test_case().name);
  };
}

}  // namespace

void install_fatal_error_hook() { set_fatal_error_hook(write_capture_before_fatal_report); }

void remove_fatal_error_hook() { set_fatal_error_hook(nullptr); }

void register_thread_start_hook() {
  static const bool registered = (add_thread_start_hook(inherit_running_case), true);
  (void)registered;
}

}  // namespace suite
