// The part of the framework that runs cases, reached through the case
// definitions' support.

#include <algorithm>
#include <optional>

#include "runtime/case_child.hpp"
#include "runtime/case_execution.hpp"
#include "runtime/case_scheduler.hpp"
#include "driver/case_support.hpp"
#include "runtime/crash_report.hpp"
#include "runtime/output_capture.hpp"
#include "runtime/stream_capture.hpp"

namespace suite {
namespace {

// Runs `cases` one after the other on the calling thread.
IoResult<> run_one_by_one(std::span<const TestCase> cases, const RunPlan& plan,
                          const ProcessLauncher* launcher, CaseEvents& events) {
  const CrashStack crash_stack;
  for (const TestCase& test_case : cases) {
    if (plan.stop_on_first_failure && events.any_failed()) break;
    SUITE_TRY(events.case_started(test_case));
    CaseResult result = test_case.ignored
                            ? ignored_result(test_case)
                            : execute_case(test_case,
                                           execution_settings(test_case, plan, launcher));
    SUITE_TRY(events.case_finished(std::move(result)));
  }
  return {};
}

// Runs `cases` with their output captured as the plan says.
IoResult<> run_captured(std::span<const TestCase> cases, const RunPlan& plan,
                        CaseEvents& events) {
  // Threads that cases start through the framework work for their case.
  register_thread_start_hook();
  std::optional<StreamRouting> routing;
  if (plan.capture) routing.emplace();
  const CrashWatch crash_watch(plan.thread_count);
  // Started here, on the thread that outlives every case, since a launcher
  // ends with the thread that started it.
  std::optional<ProcessLauncher> launcher;
  if (std::ranges::any_of(cases, [&](const TestCase& test_case) {
        return !test_case.ignored && runs_in_child(test_case, plan);
      })) {
    SUITE_TRY_ASSIGN(ProcessLauncher started, start_case_launcher());
    launcher.emplace(std::move(started));
  }
  const ProcessLauncher* const launcher_of_run = launcher ? &*launcher : nullptr;
  if (plan.thread_count <= 1) return run_one_by_one(cases, plan, launcher_of_run, events);
  return run_concurrently(cases, plan, launcher_of_run, events);
}

IoResult<> run_cases(std::span<const TestCase> cases, const RunPlan& plan, CaseEvents& events) {
  if (plan.capture) install_fatal_error_hook();
  IoResult<> ran = run_captured(cases, plan, events);
  remove_fatal_error_hook();
  return ran;
}

}  // namespace
}  // namespace suite

namespace suite::detail {

const CaseSupport case_support{
    .run_cases = &run_cases,
    .serve_as_launcher = &serve_as_launcher,
};

}  // namespace suite::detail
