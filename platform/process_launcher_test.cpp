/*
 * Runs requests, given here as shell command text, through a launcher started from
 * LAUNCHER_FOR_TESTS. It checks the collected output and report, how each child ended, the time
 * limit, the killing of a child's process group, requests from several threads, and the error for
 * a program that cannot start.
 */
#include "platform/process_launcher.hpp"

#include <csignal>
#include <gtest/gtest.h>
#include <thread>

namespace suite {
namespace {

// Throws rather than asserts because it returns the launcher by value. The environment holds only
// A=1, which the first test reads back.
ProcessLauncher shell_launcher() {
  auto launcher = ProcessLauncher::start(LAUNCHER_FOR_TESTS, {"launcher"}, {"A=1"});
  if (!launcher) throw std::runtime_error(launcher.error().detailed());
  return std::move(*launcher);
}

TEST(ProcessLauncher, CollectsTheOutputInOrderAndTheReportApart) {
  const ProcessLauncher launcher = shell_launcher();
  // Descriptors 1 and 2 share one pipe, so their lines keep the order written, while descriptor 3
  // feeds the report alone.
  const auto result =
      launcher.run("echo one; echo two >&2; echo report >&3; echo $A", true, std::nullopt);
  ASSERT_TRUE(result) << result.error().detailed();
  EXPECT_EQ(result->end, ChildResult::End::exited);
  EXPECT_EQ(result->code, 0);
  EXPECT_EQ(result->output, "one\ntwo\n1\n");
  EXPECT_EQ(result->report, "report\n");
}

TEST(ProcessLauncher, TellsHowEachChildEnded) {
  const ProcessLauncher launcher = shell_launcher();
  const auto exited = launcher.run("exit 101", true, std::nullopt);
  ASSERT_TRUE(exited);
  EXPECT_EQ(exited->end, ChildResult::End::exited);
  EXPECT_EQ(exited->code, 101);

  // The shell signals itself: what it wrote before dying must still be collected, and the code is
  // the signal's number.
  const auto killed = launcher.run("echo last words; kill -SEGV $$", true, std::nullopt);
  ASSERT_TRUE(killed);
  EXPECT_EQ(killed->end, ChildResult::End::killed_by_signal);
  EXPECT_EQ(killed->code, SIGSEGV);
  EXPECT_EQ(killed->output, "last words\n");
}

TEST(ProcessLauncher, AChildOverItsTimeLimitIsKilledWithItsGroup) {
  const ProcessLauncher launcher = shell_launcher();
  // After 200 milliseconds the whole group is killed, both sleeps with it, so the run returns
  // without waiting 30 seconds.
  const auto result =
      launcher.run("echo started; sleep 30 & sleep 30", true, Duration{0, 200'000'000});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->end, ChildResult::End::over_time_limit);
  EXPECT_EQ(result->output, "started\n");
}

TEST(ProcessLauncher, WhatTheChildLeftRunningDoesNotHoldTheResultBack) {
  // The background sleep would keep the output pipe open after the child
  // ended; its group goes with the child.
  const ProcessLauncher launcher = shell_launcher();
  const auto result = launcher.run("sleep 30 & echo done", true, std::nullopt);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->end, ChildResult::End::exited);
  EXPECT_EQ(result->output, "done\n");
}

TEST(ProcessLauncher, ServesRequestsFromSeveralThreadsAtOnce) {
  const ProcessLauncher launcher = shell_launcher();
  std::vector<std::string> outputs(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    // All eight threads share one const launcher. Each child sleeps so that the runs overlap, and
    // each output must be its own number alone.
    threads.emplace_back([&, i] {
      const auto result = launcher.run("echo " + std::to_string(i) + "; sleep 0.05", true,
                                       std::nullopt);
      if (result) outputs[i] = result->output;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 0; i < outputs.size(); ++i)
    EXPECT_EQ(outputs[i], std::to_string(i) + "\n");
}

TEST(ProcessLauncher, AProgramThatCannotStartIsAnError) {
  // The error from posix_spawn comes back as the error's OS number.
  const auto missing = ProcessLauncher::start("/nonexistent", {"x"}, {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().os_number(), ENOENT);
}

}  // namespace
}  // namespace suite
