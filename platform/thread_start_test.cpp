/*
 * Checks that a hook can carry a thread-local value into a new thread: the hook captures the value
 * in the starting thread, and the new thread runs the returned part first.
 */
#include "platform/thread_start.hpp"

#include <gtest/gtest.h>
#include <thread>

namespace suite {
namespace {

thread_local int inherited_value = 0;

TEST(ThreadStart, NewThreadsRunWhatTheHooksHandDown) {
  add_thread_start_hook([]() -> std::function<void()> {
    const int value = inherited_value;
    return [value] { inherited_value = value; };
  });
  inherited_value = 42;
  int seen = 0;
  // The parts are collected here, in the starting thread, while inherited_value is 42 and before
  // the new thread exists.
  std::thread([&, parts = collect_thread_start_parts()] {
    for (const auto& part : parts) part();
    seen = inherited_value;
  }).join();
  EXPECT_EQ(seen, 42);
}

}  // namespace
}  // namespace suite
