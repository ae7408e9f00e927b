#include "suite/case_execution.hpp"

#include <suite/suite.hpp>

#include "platform/escaped_text.hpp"
#include "platform/fatal_error.hpp"
#include "suite/bench_measurement.hpp"
#include "suite/case_support.hpp"
#include "suite/output_capture.hpp"
#include "suite/running_case.hpp"

namespace suite {
namespace {

void call_body(const detail::CaseDefinition& definition, Bencher& bencher) {
  if (definition.test != nullptr) {
    definition.test();
  } else {
    definition.bench(bencher);
  }
}

// Runs the case's body; a failure is recorded in `running`.
void run_body(const TestCase& test_case, RunningCase& running, Bencher& bencher) {
  // A case that cannot unwind ends the process when it fails.
  if (!running.unwinds()) return call_body(*test_case.definition, bencher);
  try {
    call_body(*test_case.definition, bencher);
  } catch (const CaseFailure&) {
    // Reported and recorded where it was raised.
  } catch (...) {
    report_uncaught_exception(running);
  }
}

// The outcome of a must-fail case whose body failed with `message`, or
// passed when `message` is empty.
CaseResult judge_must_fail(CaseResult result, const std::optional<std::string>& failure) {
  if (!failure) {
    result.outcome = CaseOutcome::failed;
    result.message = "test did not fail as expected";
    return result;
  }
  const std::string_view expected = result.test_case.definition->marks.expected_text;
  if (failure->find(expected) == std::string::npos) {
    result.outcome = CaseOutcome::failed;
    result.message = "failure message did not contain the expected text\n  failure message: \"";
    append_escaped(result.message, *failure);
    result.message += "\"\n    expected text: \"";
    append_escaped(result.message, expected);
    result.message += '"';
  }
  return result;
}

// The outcome of a benchmark whose body returned: measured, or failed when
// the body did not hand over exactly one closure.
CaseResult judge_measurement(CaseResult result, const BenchMeasurement& measurement,
                             std::uint64_t bytes) {
  std::expected<BenchSummary, std::string> figures = measurement.figures(bytes);
  if (figures) {
    result.outcome = CaseOutcome::measured;
    result.bench = *figures;
  } else {
    result.outcome = CaseOutcome::failed;
    result.message = std::move(figures).error();
  }
  return result;
}

}  // namespace

CaseStreams::CaseStreams(SuiteTable table, bool capture) : capture_(capture) {
  // Threads that cases start work for their case, captured or not.
  register_thread_start_hook();
  if (!table.empty() && table.front().definition != nullptr)
    support_ = table.front().definition->support;
  if (support_ != nullptr && capture_) support_->route_standard_streams();
}

CaseStreams::~CaseStreams() {
  if (support_ != nullptr && capture_) support_->restore_standard_streams();
}

void CaseStreams::case_finished() const {
  if (support_ != nullptr && !capture_) support_->flush_standard_streams();
}

CaseResult execute_case(const TestCase& test_case, const ExecutionSettings& settings) {
  auto running = std::make_shared<RunningCase>(test_case, settings.capture);
  current_case() = running;
  set_thread_report_name(test_case.name);
  std::optional<BenchMeasurement> measurement;
  if (test_case.kind == CaseKind::benchmark) measurement.emplace(settings.bench_time_limit);
  // Outlives the body, which may set the bytes after handing over its closure.
  Bencher bencher(measurement ? &*measurement : nullptr);
  const MonotonicInstant start = monotonic_now();
  run_body(test_case, *running, bencher);
  const Duration exec_time = elapsed_between(start, monotonic_now());
  set_thread_report_name({});
  current_case() = nullptr;

  CaseResult result{.test_case = test_case, .exec_time = exec_time,
                    .output = running->take_output()};
  const std::optional<std::string> failure = running->failure();
  if (test_case.panic_expected) {
    result = judge_must_fail(std::move(result), failure);
  } else if (failure) {
    result.outcome = CaseOutcome::failed;
  } else if (measurement) {
    result = judge_measurement(std::move(result), *measurement, bencher.bytes);
  }
  const std::optional<TimeLimits>& limits = settings.time_limits;
  if (result.outcome == CaseOutcome::passed && limits && limits->fail_on_excess &&
      exec_time >= time_band_of(test_case, *limits).critical_after) {
    result.outcome = CaseOutcome::time_limit_exceeded;
  }
  return result;
}

CaseResult ignored_result(const TestCase& test_case) {
  return CaseResult{.test_case = test_case, .outcome = CaseOutcome::ignored};
}

}  // namespace suite
