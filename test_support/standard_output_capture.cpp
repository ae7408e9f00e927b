/*
 * Swaps descriptor 1 for a pipe's write end while the action runs, flushes the platform stream,
 * puts the saved descriptor back, and then drains the pipe into a string.
 */
#include "test_support/standard_output_capture.hpp"

#include <cstdio>
#include <suite/suite.hpp>
#include <unistd.h>

#include "platform/standard_output.hpp"

namespace suite {

std::string standard_output_of(const std::function<void()>& action) {
  std::fflush(stdout);
  int pipe_ends[2];
  SUITE_ASSERT(pipe(pipe_ends) == 0, "pipe failed");
  const int saved = dup(STDOUT_FILENO);
  dup2(pipe_ends[1], STDOUT_FILENO);
  close(pipe_ends[1]);
  action();
  // Text after the last line feed waits in the buffer.
  SUITE_CHECK(standard_output().flush().has_value());
  dup2(saved, STDOUT_FILENO);
  close(saved);

  std::string out;
  char chunk[512];
  // read reaches end of file here because both write ends are now closed.
  for (ssize_t count; (count = read(pipe_ends[0], chunk, sizeof chunk)) > 0;) {
    out.append(chunk, static_cast<std::size_t>(count));
  }
  close(pipe_ends[0]);
  return out;
}

}  // namespace suite
