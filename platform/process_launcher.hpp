#pragma once
// Children that start from a program's fresh state without paying for
// starting the program each time: a launcher, the program started once,
// forks a child for each request. Creating a process and loading a program
// cost far more than forking a small process that has just started.

#include <optional>
#include <sys/types.h>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.hpp"
#include "platform/io_error.hpp"

namespace suite {

// The descriptor on which a launcher receives its requests.
inline constexpr int kLauncherControlDescriptor = 3;

// The descriptor on which a launched child writes its report, apart from
// its output.
inline constexpr int kReportDescriptor = 3;

// How a launched child ended.
struct ChildResult {
  enum class End { exited, killed_by_signal, over_time_limit };
  End end = End::exited;
  int code = 0;         // the exit status, or the number of the signal
  std::string output;   // descriptors 1 and 2, in the order written, when captured
  std::string report;   // what it wrote on kReportDescriptor
};

// A launcher process and the connection to it. Requests may come from
// several threads at once.
class ProcessLauncher {
 public:
  // Starts `program` with `arguments` (its name first) and `environment`
  // ("NAME=value", the whole of it) as a launcher, with this process's
  // descriptors 1 and 2: the program, told so by its environment, serves
  // requests (serve_launch_requests) on kLauncherControlDescriptor.
  static IoResult<ProcessLauncher> start(const std::string& program,
                                         const std::vector<std::string>& arguments,
                                         const std::vector<std::string>& environment);

  ProcessLauncher(ProcessLauncher&& other) noexcept;
  ProcessLauncher& operator=(ProcessLauncher&&) = delete;
  // Closes the connection, which ends the launcher and whatever children
  // it still has, and waits for it.
  ~ProcessLauncher();

  // Has the launcher fork a child that runs `request`, and waits for it to
  // end. Keeps what the child writes on descriptors 1 and 2 when
  // `capture_output` (else it goes to this process's), and its report
  // apart. A child that outlives `time_limit` is killed with its process
  // group; the rest of its group is killed when it ends, so that nothing it
  // started outlives it or holds its output open.
  IoResult<ChildResult> run(std::string_view request, bool capture_output,
                            const std::optional<Duration>& time_limit) const;

 private:
  ProcessLauncher(int control, pid_t launcher) : control_(control), launcher_(launcher) {}

  int control_;
  pid_t launcher_;
};

// The launcher's side: serves the requests that arrive on `control` until
// the connection closes, forking for each a child in a process group of its
// own that runs `run_child(request)` with the request's descriptors as its
// 1, 2 and kReportDescriptor; `run_child` must end the child. Ends the
// process once the connection closes and every child has ended.
[[noreturn]] void serve_launch_requests(int control, void (*run_child)(std::string_view request));

}  // namespace suite
