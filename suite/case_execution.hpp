#pragma once
// Running one case and judging how it went.

#include <cstdint>
#include <optional>
#include <string>

#include "command_line/run_options.hpp"
#include "platform/process_launcher.hpp"
#include "report/report_writer.hpp"
#include "suite/case_support.hpp"
#include "suite/failure_record.hpp"

namespace suite {

// What decides how a case is executed.
struct ExecutionSettings {
  bool capture = true;  // keep what the case writes, instead of letting it through
  std::optional<TimeLimits> time_limits{};
  // The launcher of a child process of its own, for a case that runs in
  // one; null for a case that runs in this process.
  const ProcessLauncher* launcher = nullptr;
  std::optional<std::uint64_t> time_limit_seconds{};  // of a child process
  Duration bench_time_limit{};  // how long measuring one benchmark may take
};

// Whether `test_case` runs in a child process under `plan`: when it
// cannot unwind, when every case is isolated or when cases have a time
// limit, unless the plan forces every case into the process. A benchmark
// to measure always runs in the process, where its figures are.
bool runs_in_child(const TestCase& test_case, const RunPlan& plan);

// How `test_case` is executed under `plan`, `launcher` being the run's
// launcher of child processes when some case needs one.
ExecutionSettings execution_settings(const TestCase& test_case, const RunPlan& plan,
                                     const ProcessLauncher* launcher);

// Runs `test_case` and tells how it went: a failure of the body, an
// uncaught exception, the end of its child process, the must-fail mark and
// the time limits decide the outcome. In the process, the case runs on the
// calling thread. A case of the benchmark kind is measured (a run that
// does not measure benchmarks hands them over as tests).
CaseResult execute_case(const TestCase& test_case, const ExecutionSettings& settings);

// The result of a case that ran for `exec_time`, wrote `output` and had
// `failures` (none when it passed), judged by its must-fail mark.
CaseResult judged_result(const TestCase& test_case, Duration exec_time, std::string output,
                         const FailureRecord& failures);

// Fails a passed `result` that reached its band's critical time, when the
// time limits say that a case over its time fails.
void apply_time_limit(CaseResult& result, const std::optional<TimeLimits>& time_limits);

// The result of a case that is reported as ignored without running.
CaseResult ignored_result(const TestCase& test_case);

}  // namespace suite
