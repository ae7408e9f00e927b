#pragma once
// What runs the cases of a run. Case definitions point to it, so an
// executable without cases never links it in: running cases brings in the
// C++ stream library and more, whose start-up would otherwise cost every
// start of an executable without cases.

#include <span>
#include <suite/detail/case_definition.hpp>
#include <sys/types.h>

#include "driver/run_configuration.hpp"
#include "driver/worker_protocol.hpp"
#include "platform/io_error.hpp"
#include "report/report_writer.hpp"
#include "report/test_case.hpp"

namespace suite {

// How the run hears about the cases as they run, one event at a time.
class CaseEvents {
 public:
  virtual ~CaseEvents() = default;
  // A case is about to run (or to be reported as ignored).
  virtual IoResult<> case_started(const TestCase& test_case) = 0;
  // A case has been running for longer than the configuration's notice.
  virtual IoResult<> case_running_long(const TestCase& test_case) = 0;
  // A case has finished.
  virtual IoResult<> case_finished(CaseResult result) = 0;
  // A thread that a case started failed after the case ended: `text` (its
  // case, and the report) goes on standard error, and the run fails.
  virtual IoResult<> thread_failed_late(std::string_view text) = 0;
  // Whether a case has failed so far.
  virtual bool any_failed() const = 0;
};

// What a worker process is given besides the cases, which it shares with
// the run from the moment it was forked.
struct WorkerSetup {
  int commands = -1;  // the read end of its command pipe
  int channel = -1;   // the write end of its channel
  // The run's process and its copies of the worker's ends of the two pipes,
  // which it holds while the worker lives, where the worker finds them
  // again if a case closed its own: /proc/{run}/fd/{number}.
  pid_t run = 0;
  int run_commands = -1;
  int run_channel = -1;
  FrameMarker marker{};
  bool capture = true;           // descriptors 1 and 2 go to the channel
  Duration bench_time_limit{};   // measuring one benchmark takes at most this long
};

}  // namespace suite

namespace suite::detail {

struct CaseSupport {
  // Runs `cases` one at a time on this thread, in this process, as the
  // configuration says, reporting through `events`; cases marked ignored
  // are reported without running. Stops at the first error of `events`.
  IoResult<> (*run_in_process)(std::span<const TestCase> cases,
                               const RunConfiguration& configuration,
                               Duration bench_time_limit, CaseEvents& events);
  // Serves, as a worker process, the run that forked it, running the
  // cases it asks for; ends the process.
  void (*serve_as_worker)(std::span<const TestCase> cases, const WorkerSetup& setup);
};

}  // namespace suite::detail
