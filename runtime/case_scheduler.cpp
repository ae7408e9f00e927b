#include "runtime/case_scheduler.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "runtime/case_execution.hpp"
#include "runtime/crash_report.hpp"

namespace suite {
namespace {

using Clock = std::chrono::steady_clock;

// How long a case runs before it is reported as running long.
Clock::duration notice_of(const RunPlan& plan) {
  return std::chrono::seconds(plan.timeout_notice.seconds) +
         std::chrono::nanoseconds(plan.timeout_notice.nanoseconds);
}

// A case that a worker runs.
struct Running {
  std::size_t position;
  Clock::time_point notice_due;
  bool noticed = false;
};

// What the calling thread and the workers share, under `mutex`. A worker
// that finishes a case reports it and starts the next one itself, so that
// short cases cost no hand-over between threads; the calling thread only
// watches for cases that run long and for the end of the run. The state
// keeps its own copy of the cases, since a worker left to end on its own
// may outlive the caller's.
struct SharedRun {
  SharedRun(std::span<const TestCase> cases_to_run, const RunPlan& run_plan,
            const ProcessLauncher* run_launcher, CaseEvents& run_events)
      : cases(cases_to_run.begin(), cases_to_run.end()),
        plan(run_plan),
        launcher(run_launcher),
        events(&run_events) {}

  const std::vector<TestCase> cases;
  const RunPlan plan;
  const ProcessLauncher* const launcher;
  std::mutex mutex;
  std::condition_variable ended;  // the run is over or stopped, or an event failed
  CaseEvents* events;             // null once the caller stopped listening
  std::size_t next = 0;           // the position of the next case to start
  std::vector<Running> running;
  std::optional<IoError> error;  // the first error of an event

  // Whether no case is to start any more.
  bool starting_over() const {
    return next == cases.size() || (plan.stop_on_first_failure && events->any_failed());
  }
  // Whether the caller has nothing more to wait for.
  bool over() const { return error || (running.empty() && starting_over()); }
  // Keeps the first failed event's error.
  bool failed(IoResult<> event) {
    if (event) return false;
    error = std::move(event).error();
    return true;
  }
};

// Starts cases and reports them until none is left to start; runs each
// case without holding the lock.
void work(const std::shared_ptr<SharedRun>& run) {
  const CrashStack crash_stack;
  std::unique_lock lock(run->mutex);
  while (run->events != nullptr && !run->error && !run->starting_over()) {
    const std::size_t position = run->next++;
    const TestCase& test_case = run->cases[position];
    if (run->failed(run->events->case_started(test_case))) break;
    if (test_case.ignored) {
      if (run->failed(run->events->case_finished(ignored_result(test_case)))) break;
      continue;
    }
    run->running.push_back({position, Clock::now() + notice_of(run->plan)});
    lock.unlock();
    CaseResult result =
        execute_case(test_case, execution_settings(test_case, run->plan, run->launcher));
    lock.lock();
    if (run->events == nullptr) return;
    std::erase_if(run->running, [&](const Running& r) { return r.position == position; });
    if (run->failed(run->events->case_finished(std::move(result)))) break;
  }
  if (run->events != nullptr && run->over()) run->ended.notify_all();
  // Stays until the run is over, so that a crash that ends the process
  // leaves no worker ended but unjoined, which thread checkers report.
  run->ended.wait(lock, [&] { return run->events == nullptr || run->over(); });
}

// The worker threads. Joined once the run is over; left to end on their
// own when the run stops early, since a case that hangs could hold the
// process forever.
class Workers {
 public:
  Workers(const std::shared_ptr<SharedRun>& run, std::size_t count) : run_(run) {
    threads_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) threads_.emplace_back(work, run);
  }
  ~Workers() {
    {
      const std::lock_guard lock(run_->mutex);
      run_->events = nullptr;
    }
    run_->ended.notify_all();
    for (std::thread& thread : threads_) {
      if (finished_) {
        thread.join();
      } else {
        thread.detach();
      }
    }
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Every case that started has finished.
  void all_finished() { finished_ = true; }

 private:
  std::shared_ptr<SharedRun> run_;
  std::vector<std::thread> threads_;
  bool finished_ = false;
};

}  // namespace

IoResult<> run_concurrently(std::span<const TestCase> cases, const RunPlan& plan,
                            const ProcessLauncher* launcher, CaseEvents& events) {
  const auto run = std::make_shared<SharedRun>(cases, plan, launcher, events);
  Workers workers(run, std::min<std::uint64_t>(plan.thread_count, cases.size()));
  const Clock::duration notice = notice_of(plan);

  std::unique_lock lock(run->mutex);
  while (!run->over()) {
    // A case that starts after this wait began is due no sooner than a
    // notice from now, so no start needs to wake this thread.
    Clock::time_point wake = Clock::now() + notice;
    for (const Running& case_running : run->running) {
      if (!case_running.noticed) wake = std::min(wake, case_running.notice_due);
    }
    run->ended.wait_until(lock, wake, [&] { return run->over(); });
    const Clock::time_point now = Clock::now();
    for (Running& case_running : run->running) {
      if (case_running.noticed || now < case_running.notice_due) continue;
      case_running.noticed = true;
      if (run->failed(events.case_running_long(cases[case_running.position]))) break;
    }
  }
  if (run->error) return std::unexpected(*std::move(run->error));
  lock.unlock();
  workers.all_finished();
  return {};
}

}  // namespace suite
