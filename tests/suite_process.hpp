#pragma once
// Running the built suite executable as a separate process with chosen
// arguments, environment and descriptors, and collecting what it wrote.

#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace suite::testing {

// Where the child's standard output goes.
enum class OutputTarget {
  pipe,         // a pipe the test reads
  closed,       // no descriptor 1 at all
  full_device,  // /dev/full: every write fails with ENOSPC
  broken_pipe,  // a pipe whose reader has already gone
  terminal,     // a pseudo-terminal in raw mode, read through its master
  file,         // the file `output_path`
  // A non-blocking pipe of one page that the test reads slowly, so that
  // the child's writes find it full again and again.
  slow_nonblocking_pipe,
};

// A limit that the child puts on itself before it starts the executable.
struct ResourceLimit {
  int resource;  // RLIMIT_AS, RLIMIT_FSIZE, ...
  rlim_t bytes;  // both the soft and the hard limit
};

// One run of an executable.
struct Invocation {
  std::string executable;              // the suite executable when empty
  std::vector<std::string> arguments;  // after the program name
  // The whole environment of the child; nothing else is inherited. The
  // sanitizers' settings of the test run are passed on; a setting of the
  // same variable here is added after them, so that it wins.
  std::vector<std::pair<std::string, std::string>> environment;
  OutputTarget output = OutputTarget::pipe;
  std::string output_path;          // for OutputTarget::file
  std::string program_name;         // argv[0]; the executable's path when empty
  std::string working_directory;    // the child's; the test's own when empty
  std::vector<std::string> wrapper;  // a program that runs the executable, e.g. strace
  std::optional<ResourceLimit> limit;  // none: the test's own limits
  // Called with the child's process id once it has started, before its
  // output is read; for acting on it while it runs.
  std::function<void(pid_t)> while_running;
};

// What the child wrote and how it ended.
struct Outcome {
  // Standard output, when the test could read it, with the summary's
  // elapsed time written as 0.00s (see with_zero_elapsed_time). Both
  // streams give source positions as GCC places them (with_gcc_positions).
  std::string out;
  std::string err;  // standard error
  int exit_status = -1;  // the exit status, or -1 when a signal ended it
  int signal = 0;        // the signal that ended it, or 0
  long peak_resident_kib = 0;  // the child's largest resident set
};

// The path of the executable under test: the variable SUITE_EXECUTABLE,
// else the executable built beside the tests.
std::string executable_path();

// Runs `invocation` to its end.
Outcome run(const Invocation& invocation);

// The path of the program `name`, which the running case needs, as the
// shell would find it on PATH. When it is not installed the case fails,
// naming it: the machines that run these tests install every program that
// they need.
std::string required_program(const std::string& name);

// Whether python3 accepts `text` as the standard input of `script`, which
// holds no single quote.
bool python_accepts(const std::string& script, const std::string& text);

// What python3 running `script` writes on standard output when `input` is
// its standard input, or nothing when it fails.
std::optional<std::string> python_output(const std::string& script, const std::string& input);

// While it lives, the process that runs the case (a worker process of the
// run) adopts the orphans of the processes it starts: it is a child
// subreaper, the one nearest to them, so that whatever a run leaves behind
// is found among its children instead of going to the run of the cases,
// which is a subreaper too.
class OrphanCollector {
 public:
  OrphanCollector();
  // Kills and reaps whatever is left, and is a subreaper again only if it
  // was one before: a case that the run runs in its own process (under a
  // tracer, say) leaves the run the subreaper it was.
  ~OrphanCollector();
  OrphanCollector(const OrphanCollector&) = delete;
  OrphanCollector& operator=(const OrphanCollector&) = delete;

  // "{pid} {command line}" of each adopted process that still lives, after
  // a short wait for processes that are being killed to end.
  std::vector<std::string> survivors() const;

 private:
  int was_subreaper_ = 0;
};

// Whether a process with the id `pid` exists (a zombie included).
bool process_exists(pid_t pid);

// `text` with every "finished in {seconds}s" of a run summary written as
// "finished in 0.00s". A run of no cases takes microseconds, but a loaded
// machine or a sanitizer can stretch that past five milliseconds, and the
// tests are about the bytes, not the machine's speed.
std::string with_zero_elapsed_time(std::string text);

}  // namespace suite::testing
