/*
 * Runs an action in a forked child whose standard error goes to a pipe, reads that pipe to its end
 * in the parent, then reaps the child and records its exit status or signal.
 */
#include "test_support/child_process.hpp"

#include <cstdio>
#include <cstdlib>
#include <suite/suite.hpp>
#include <sys/wait.h>
#include <unistd.h>

namespace suite {

ChildEnd run_in_child(const std::function<void()>& action) {
  int pipe_ends[2];
  SUITE_ASSERT(pipe(pipe_ends) == 0, "pipe failed");
  // What the parent buffered must not be written twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  SUITE_ASSERT(child >= 0, "fork failed");
  if (child == 0) {
    close(pipe_ends[0]);
    dup2(pipe_ends[1], STDERR_FILENO);
    close(pipe_ends[1]);
    action();
    std::fflush(nullptr);
    std::_Exit(0);
  }
  // Closing the parent's write end lets the read loop see end of file once the child exits.
  close(pipe_ends[1]);
  ChildEnd end;
  char chunk[512];
  for (ssize_t count; (count = read(pipe_ends[0], chunk, sizeof chunk)) > 0;) {
    end.err.append(chunk, static_cast<std::size_t>(count));
  }
  close(pipe_ends[0]);
  int status = 0;
  SUITE_ASSERT(waitpid(child, &status, 0) == child, "waitpid failed");
  if (WIFEXITED(status)) end.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

}  // namespace suite
