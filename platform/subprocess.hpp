#pragma once
// Running a program as a child process in a process group of its own,
// collecting what it writes, with an optional time limit.

#include <optional>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/io_error.hpp"

namespace suite {

// The descriptor on which a child started by run_subprocess writes its
// report, apart from its output.
inline constexpr int kReportDescriptor = 3;

// What to start.
struct SubprocessSpec {
  std::string program;                  // the path of the executable
  std::vector<std::string> arguments{};   // the argument list, program name first
  std::vector<std::string> environment{};  // the whole environment, "NAME=value"
  // Keep what the child writes on descriptors 1 and 2, in the order
  // written; otherwise it goes to this process's own descriptors.
  bool capture_output = true;
  std::optional<Duration> time_limit{};  // the child is killed when it runs longer
};

// How a child process ended.
struct SubprocessResult {
  enum class End { exited, killed_by_signal, over_time_limit };
  End end = End::exited;
  int code = 0;         // the exit status, or the number of the signal
  std::string output;   // descriptors 1 and 2, when captured
  std::string report;   // what it wrote on kReportDescriptor
};

// Starts `spec` and waits for it to end. A child that outlives its time
// limit is killed with its process group; so is the rest of the group once
// the child itself has ended, so that nothing it started outlives it.
IoResult<SubprocessResult> run_subprocess(const SubprocessSpec& spec);

}  // namespace suite
