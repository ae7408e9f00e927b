#pragma once
// Running one case and judging how it went.

#include <optional>

#include "command_line/run_options.hpp"
#include "report/report_writer.hpp"
#include "suite/suite_table.hpp"

namespace suite {

// What decides how the cases of a run are executed.
struct ExecutionSettings {
  bool capture = true;  // keep what cases write, instead of letting it through
  std::optional<TimeLimits> time_limits{};
  Duration bench_time_limit{};  // how long measuring one benchmark may take
};

// The standard streams of a run: routed to the cases while the object
// lives when output is captured, else flushed after every case so that a
// case's output stays between its report lines. Threads that cases start
// through the framework work for their case from now on.
class CaseStreams {
 public:
  // Prepares the streams for running the cases of `table`.
  CaseStreams(SuiteTable table, bool capture);
  ~CaseStreams();
  CaseStreams(const CaseStreams&) = delete;
  CaseStreams& operator=(const CaseStreams&) = delete;

  // Called when a case has finished.
  void case_finished() const;

 private:
  const detail::CaseSupport* support_ = nullptr;
  bool capture_;
};

// Runs `test_case` on the calling thread and tells how it went: a failure
// of the body, an uncaught exception, the must-fail mark and the time limit
// decide the outcome. A case of the benchmark kind is measured (a run that
// does not measure benchmarks hands them over as tests).
CaseResult execute_case(const TestCase& test_case, const ExecutionSettings& settings);

// The result of a case that is reported as ignored without running.
CaseResult ignored_result(const TestCase& test_case);

}  // namespace suite
