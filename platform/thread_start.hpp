#pragma once
// Starting threads with what the starting thread hands down to them.

#include <functional>
#include <vector>

namespace suite {

// Runs in the starting thread when a thread is started and returns what the
// new thread runs first, before its own work.
using ThreadStartHook = std::function<void()> (*)();

// Registers `hook` for every thread started from now on; it stays registered.
void add_thread_start_hook(ThreadStartHook hook);

// What the registered hooks hand down from the calling thread: the parts
// that a thread it starts runs first.
std::vector<std::function<void()>> collect_thread_start_parts();

}  // namespace suite
