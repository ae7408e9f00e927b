/*
 * Tests run_subprocess by launching /bin/sh scripts and checking the SubprocessResult. Each test
 * checks how the child ended and its exit code or signal number. It also checks that the output
 * holds standard output and standard error in the order they were written, and that what the child
 * wrote to descriptor 3 comes back apart as the report. A program that can't be started gives an
 * error carrying the OS error number.
 */
#include "platform/subprocess.hpp"

#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>

namespace suite {
namespace {

SubprocessSpec shell(const std::string& script) {
  // The first argument is the program's own name, as argv[0] is. The environment entry A=1 is what
  // the first test reads back through $A.
  return {.program = "/bin/sh", .arguments = {"sh", "-c", script}, .environment = {"A=1"}};
}

TEST(Subprocess, CollectsTheOutputInOrderAndTheReportApart) {
  const auto result = run_subprocess(shell("echo one; echo two >&2; echo report >&3; echo $A"));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->end, SubprocessResult::End::exited);
  EXPECT_EQ(result->code, 0);
  EXPECT_EQ(result->output, "one\ntwo\n1\n");
  EXPECT_EQ(result->report, "report\n");
}

TEST(Subprocess, TellsHowTheChildEnded) {
  const auto exited = run_subprocess(shell("exit 101"));
  ASSERT_TRUE(exited);
  EXPECT_EQ(exited->end, SubprocessResult::End::exited);
  EXPECT_EQ(exited->code, 101);

  // The shell sends the signal to itself, so the end is killed_by_signal and the code holds the
  // signal number. The line echoed before the signal is still collected.
  const auto killed = run_subprocess(shell("echo last words; kill -SEGV $$"));
  ASSERT_TRUE(killed);
  EXPECT_EQ(killed->end, SubprocessResult::End::killed_by_signal);
  EXPECT_EQ(killed->code, SIGSEGV);
  EXPECT_EQ(killed->output, "last words\n");

  // No shell here: the program itself is missing, so run_subprocess fails instead of giving a
  // result, and the error carries ENOENT.
  const auto missing = run_subprocess({.program = "/nonexistent", .arguments = {"x"}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().os_number(), ENOENT);
}

TEST(Subprocess, AChildOverItsTimeLimitIsKilledWithItsGroup) {
  SubprocessSpec spec = shell("echo started; sleep 30 & sleep 30");
  // 200 ms, given as seconds and nanoseconds. Both sleeps, the foreground one and the background
  // one, outlive it, so the end must be over_time_limit, with the output written before the limit
  // still kept.
  spec.time_limit = Duration{0, 200'000'000};
  const auto result = run_subprocess(spec);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->end, SubprocessResult::End::over_time_limit);
  EXPECT_EQ(result->output, "started\n");
}

TEST(Subprocess, WhatTheChildLeftRunningDoesNotHoldTheResultBack) {
  // The background sleep keeps the output pipe open after the child ends.
  const auto result = run_subprocess(shell("sleep 30 & echo done"));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->end, SubprocessResult::End::exited);
  EXPECT_EQ(result->output, "done\n");
}

}  // namespace
}  // namespace suite
