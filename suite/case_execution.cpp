/*
 * Runs one test case and turns what happened into a `CaseResult`. `execute_case` sends the case to
 * a child process when its settings carry a launcher, and otherwise runs it on the calling thread.
 * In the process, the case is registered as current before its body runs and unregistered
 * afterward. `judged_result` then applies the must-fail mark. A benchmark that passed gets its
 * measured figures, and `apply_time_limit` runs last.
 */
#include "suite/case_execution.hpp"

#include <suite/suite.hpp>

#include "platform/escaped_text.hpp"
#include "platform/fatal_error.hpp"
#include "suite/bench_measurement.hpp"
#include "suite/case_child.hpp"
#include "suite/crash_report.hpp"
#include "suite/running_case.hpp"
#include "suite/stream_capture.hpp"

namespace suite {
namespace {

// Judges a must-fail case by its `failures`: it passes when one of them
// held the expected text.
void judge_must_fail(CaseResult& result, const FailureRecord& failures) {
  // A must-fail case that recorded no failure at all fails.
  if (!failures.first_message) {
    result.outcome = CaseOutcome::failed;
    result.message = "test did not fail as expected";
    return;
  }
  // One of the failures already held the expected text, so the outcome `judged_result` gave stays.
  if (failures.expected_text_seen) return;
  const std::string_view expected = expected_failure_text(result.test_case);
  result.outcome = CaseOutcome::failed;
  // Both texts are escaped so that newlines or quotes in them cannot break up the two-line report.
  result.message = "failure message did not contain the expected text\n  failure message: \"";
  append_escaped(result.message, *failures.first_message);
  result.message += "\"\n    expected text: \"";
  append_escaped(result.message, expected);
  result.message += '"';
}

// Gives a measured benchmark that passed its figures; a body that did not
// hand over exactly one closure fails.
void judge_measurement(CaseResult& result, const BenchMeasurement& measurement,
                       std::uint64_t bytes) {
  std::expected<BenchSummary, std::string> figures = measurement.figures(bytes);
  if (figures) {
    result.outcome = CaseOutcome::measured;
    result.bench = *figures;
  } else {
    result.outcome = CaseOutcome::failed;
    result.message = std::move(figures).error();
  }
}

CaseResult execute_in_process(const TestCase& test_case, const ExecutionSettings& settings) {
  // The capture setting decides whether the case's output is kept in the result or passes straight
  // through.
  auto running = std::make_shared<RunningCase>(test_case, settings.capture);
  // Current case, report name and watcher are set before the body and cleared after it, so
  // failures raised while the body runs are recorded on this case.
  current_case() = running;
  set_thread_report_name(test_case.name);
  watch_running_case(running.get());
  std::optional<BenchMeasurement> measurement;
  if (test_case.kind == CaseKind::benchmark) measurement.emplace(settings.bench_time_limit);
  // Outlives the body, which may set the bytes after handing over its closure.
  Bencher bencher(measurement ? &*measurement : nullptr);
  const MonotonicInstant start = monotonic_now();
  running->run_body(bencher);
  const Duration exec_time = elapsed_between(start, monotonic_now());
  // What went through uncaptured stays between the case's report lines.
  if (!settings.capture) flush_standard_streams();
  watch_running_case(nullptr);
  set_thread_report_name({});
  current_case() = nullptr;
  // Leftovers are taken only after the case stops being current, so nothing more can be recorded
  // into them.
  RunningCase::Leftovers leftovers = running->take_leftovers();
  CaseResult result =
      judged_result(test_case, exec_time, std::move(leftovers.output), leftovers.failures);
  // Only a passed benchmark is measured, so a body's failure keeps its own message.
  if (measurement && result.outcome == CaseOutcome::passed)
    judge_measurement(result, *measurement, bencher.bytes);
  // This runs after measuring, and `apply_time_limit` only looks at passed results, so a measured
  // benchmark is never failed for time.
  apply_time_limit(result, settings.time_limits);
  return result;
}

}  // namespace

bool runs_in_child(const TestCase& test_case, const RunPlan& plan) {
  // A forced in-process plan overrides everything else. For example, with `isolate` false, no case
  // time limit and a body that unwinds, the case runs in the process.
  return !plan.force_in_process && test_case.kind != CaseKind::benchmark &&
         (plan.isolate || plan.case_time_limit_seconds.has_value() ||
          !test_case.definition->unwinds);
}

ExecutionSettings execution_settings(const TestCase& test_case, const RunPlan& plan,
                                     const ProcessLauncher* launcher) {
  return {.capture = plan.capture,
          .time_limits = plan.time_limits,
          .launcher = runs_in_child(test_case, plan) ? launcher : nullptr,
          .time_limit_seconds = plan.case_time_limit_seconds,
          .bench_time_limit = plan.bench_time_limit};
}

CaseResult execute_case(const TestCase& test_case, const ExecutionSettings& settings) {
  // `execution_settings` gives a launcher only when `runs_in_child` holds, so a null launcher
  // means the case runs in the process.
  if (settings.launcher != nullptr) return execute_in_child(test_case, settings, *settings.launcher);
  return execute_in_process(test_case, settings);
}

CaseResult judged_result(const TestCase& test_case, Duration exec_time, std::string output,
                         const FailureRecord& failures) {
  CaseResult result{.test_case = test_case, .exec_time = exec_time, .output = std::move(output)};
  // A must-fail case is judged even when it has no failures. Otherwise any first message fails the
  // case, and no failures leave the outcome as constructed.
  if (test_case.panic_expected) {
    judge_must_fail(result, failures);
  } else if (failures.first_message) {
    result.outcome = CaseOutcome::failed;
  }
  return result;
}

void apply_time_limit(CaseResult& result, const std::optional<TimeLimits>& time_limits) {
  // Reaching `critical_after` exactly already counts as going over it.
  if (result.outcome == CaseOutcome::passed && time_limits && time_limits->fail_on_excess &&
      *result.exec_time >= time_band_of(result.test_case, *time_limits).critical_after) {
    result.outcome = CaseOutcome::time_limit_exceeded;
  }
}

CaseResult ignored_result(const TestCase& test_case) {
  return CaseResult{.test_case = test_case, .outcome = CaseOutcome::ignored};
}

}  // namespace suite
