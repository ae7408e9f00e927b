#pragma once
// Running the built suite executable as a separate process with chosen
// arguments, environment and descriptors, and collecting what it wrote.

#include <optional>
#include <string>
#include <sys/resource.h>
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
  // The whole environment of the child; nothing else is inherited.
  std::vector<std::pair<std::string, std::string>> environment;
  OutputTarget output = OutputTarget::pipe;
  std::string output_path;          // for OutputTarget::file
  std::string program_name;         // argv[0]; the executable's path when empty
  std::string working_directory;    // the child's; the test's own when empty
  std::vector<std::string> wrapper;  // a program that runs the executable, e.g. strace
  std::optional<ResourceLimit> limit;  // none: the test's own limits
};

// What the child wrote and how it ended.
struct Outcome {
  // Standard output, when the test could read it, with the summary's
  // elapsed time written as 0.00s (see with_zero_elapsed_time).
  std::string out;
  std::string err;  // standard error
  int exit_status = -1;  // the exit status, or -1 when a signal ended it
  long peak_resident_kib = 0;  // the child's largest resident set
};

// The path of the executable under test: the variable SUITE_EXECUTABLE,
// else the executable built beside the tests.
std::string executable_path();

// Runs `invocation` to its end.
Outcome run(const Invocation& invocation);

// Whether python3 accepts `text` as the standard input of `script`, which
// holds no single quote.
bool python_accepts(const std::string& script, const std::string& text);

// `text` with every "finished in {seconds}s" of a run summary written as
// "finished in 0.00s". A run of no cases takes microseconds, but a loaded
// machine or a sanitizer can stretch that past five milliseconds, and the
// tests are about the bytes, not the machine's speed.
std::string with_zero_elapsed_time(std::string text);

}  // namespace suite::testing
