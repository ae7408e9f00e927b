#pragma once
// What runs the cases of a run. Case definitions point to it, so an
// executable without cases never links it in: running cases brings in
// threads, child processes and the C++ stream library, whose start-up would
// otherwise cost every start of an executable without cases.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <suite/suite.hpp>

#include "command_line/run_options.hpp"
#include "platform/io_error.hpp"
#include "report/report_writer.hpp"
#include "driver/suite_table.hpp"

namespace suite {

// How the cases of a run are to be run.
struct RunPlan {
  std::uint64_t thread_count = 1;  // cases that may run at once
  bool capture = true;             // keep what cases write apart, per case
  bool stop_on_first_failure = false;
  bool force_in_process = false;  // never a child process, whatever the case
  bool isolate = false;           // every case in a child process of its own
  std::optional<std::uint64_t> case_time_limit_seconds{};  // a child is killed after it
  Duration timeout_notice{};      // a case running this long is reported once
  Duration bench_time_limit{};    // measuring one benchmark takes at most this long
  std::optional<TimeLimits> time_limits{};
};

// How the run control hears about the cases as they run. Called one event
// at a time, from any of the threads that run cases.
class CaseEvents {
 public:
  virtual ~CaseEvents() = default;
  // A case is about to run (or to be reported as ignored).
  virtual IoResult<> case_started(const TestCase& test_case) = 0;
  // A case has been running for longer than the plan's notice.
  virtual IoResult<> case_running_long(const TestCase& test_case) = 0;
  // A case has finished.
  virtual IoResult<> case_finished(CaseResult result) = 0;
  // Whether a case has failed so far.
  virtual bool any_failed() const = 0;
};

}  // namespace suite

namespace suite::detail {

struct CaseSupport {
  // Runs `cases` in their order as `plan` says, reporting through `events`;
  // cases marked ignored are reported without running. Stops at the first
  // error of `events`.
  IoResult<> (*run_cases)(std::span<const TestCase> cases, const RunPlan& plan,
                          CaseEvents& events);
  // Serves, as the launcher of a run's child processes, the requests of the
  // process that started this one, and ends the process.
  void (*serve_as_launcher)();
};

// The environment variable that makes an executable the launcher of a
// run's child processes.
inline constexpr const char* kLauncherVariable = "SUITE_CHILD_LAUNCHER";

}  // namespace suite::detail
