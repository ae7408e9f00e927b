/*
 * Keeps one process-wide list of thread-start hooks behind a mutex. Adding a hook appends it;
 * collecting calls every hook, in registration order, in the calling thread and gathers what each
 * one returns.
 */
#include "platform/thread_start.hpp"

#include <mutex>
#include <vector>

namespace suite {
namespace {

std::mutex& hooks_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<ThreadStartHook>& hooks() {
  static std::vector<ThreadStartHook> registered;
  return registered;
}

}  // namespace

void add_thread_start_hook(ThreadStartHook hook) {
  const std::lock_guard held(hooks_mutex());
  hooks().push_back(hook);
}

std::vector<std::function<void()>> collect_thread_start_parts() {
  std::vector<std::function<void()>> parts;
  const std::lock_guard held(hooks_mutex());
  for (const ThreadStartHook hook : hooks()) parts.push_back(hook());
  return parts;
}

}  // namespace suite
