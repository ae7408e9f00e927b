/*
 * Runs cases on worker threads while the calling thread feeds them, reports each one's end and
 * warns once about cases that run long. The driver pushes case positions into a shared WorkQueue.
 * Workers pop a position, run that case outside the lock and push the result back with its
 * position. The queue is held by shared pointer, so detached workers keep their cases and mutex
 * after the caller returns. At most thread_count cases are in flight at once.
 */
#include "suite/case_scheduler.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "suite/case_execution.hpp"
#include "suite/crash_report.hpp"

namespace suite {
namespace {

using Clock = std::chrono::steady_clock;

// What the driving thread and the workers share: the cases waiting for a
// worker and the results waiting for the driver, both by their position.
// The queue keeps its own copy of the cases, since a worker left to end on
// its own may outlive the caller's.
struct WorkQueue {
  WorkQueue(std::span<const TestCase> cases_to_run, const RunPlan& run_plan,
            const ProcessLauncher* run_launcher)
      : cases(cases_to_run.begin(), cases_to_run.end()), plan(run_plan), launcher(run_launcher) {}

  // Copied from the caller's span, so a case's position here equals its index in that span, and
  // the driver uses that index to name it.
  const std::vector<TestCase> cases;
  const RunPlan plan;
  const ProcessLauncher* const launcher;
  std::mutex mutex;
  std::condition_variable job_ready;
  std::condition_variable result_ready;
  std::deque<std::size_t> jobs;
  std::deque<std::pair<std::size_t, CaseResult>> results;
  // Set only by the Workers destructor, which empties jobs in the same lock hold, so a woken
  // worker that finds no job knows it should return.
  bool closed = false;
};

void work(const std::shared_ptr<WorkQueue>& queue) {
  const CrashStack crash_stack;
  for (;;) {
    std::size_t position = 0;
    {
      std::unique_lock lock(queue->mutex);
      queue->job_ready.wait(lock, [&] { return queue->closed || !queue->jobs.empty(); });
      if (queue->jobs.empty()) return;
      position = queue->jobs.front();
      queue->jobs.pop_front();
    }
    const TestCase& test_case = queue->cases[position];
    CaseResult result =
        execute_case(test_case, execution_settings(test_case, queue->plan, queue->launcher));
    {
      const std::lock_guard lock(queue->mutex);
      queue->results.emplace_back(position, std::move(result));
    }
    queue->result_ready.notify_one();
  }
}

// The worker threads. Joined once the run is over; left to end on their
// own when the run stops early, since a case that hangs could hold the
// process forever.
class Workers {
 public:
  Workers(const std::shared_ptr<WorkQueue>& queue, std::size_t count) : queue_(queue) {
    threads_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) threads_.emplace_back(work, queue);
  }
  ~Workers() {
    {
      const std::lock_guard lock(queue_->mutex);
      queue_->closed = true;
      queue_->jobs.clear();
    }
    queue_->job_ready.notify_all();
    for (std::thread& thread : threads_) {
      // Threads are joined only after all_finished. Any early return from run_concurrently,
      // including an error passed on by SUITE_TRY, leaves finished_ false and the threads
      // detached.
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
  std::shared_ptr<WorkQueue> queue_;
  std::vector<std::thread> threads_;
  bool finished_ = false;
};

// A case that a worker runs.
struct Running {
  std::size_t position;
  Clock::time_point notice_due;
  bool noticed = false;
};

}  // namespace

IoResult<> run_concurrently(std::span<const TestCase> cases, const RunPlan& plan,
                            const ProcessLauncher* launcher, CaseEvents& events) {
  const auto queue = std::make_shared<WorkQueue>(cases, plan, launcher);
  Workers workers(queue, std::min<std::uint64_t>(plan.thread_count, cases.size()));
  const auto notice = std::chrono::seconds(plan.timeout_notice.seconds) +
                      std::chrono::nanoseconds(plan.timeout_notice.nanoseconds);

  std::vector<Running> running;
  std::size_t next = 0;
  for (;;) {
    // Fills free slots in table order. With stop_on_first_failure, no new case starts once any
    // case has failed, and the loop below just waits for those already in flight.
    while (running.size() < plan.thread_count && next < cases.size() &&
           !(plan.stop_on_first_failure && events.any_failed())) {
      const std::size_t position = next++;
      SUITE_TRY(events.case_started(cases[position]));
      // Ignored cases finish at once and take no slot.
      if (cases[position].ignored) {
        SUITE_TRY(events.case_finished(ignored_result(cases[position])));
        continue;
      }
      {
        const std::lock_guard lock(queue->mutex);
        queue->jobs.push_back(position);
      }
      queue->job_ready.notify_one();
      running.push_back({position, Clock::now() + notice});
    }
    if (running.empty()) break;

    // Sleeps until the earliest notice still due. With a 60-second notice and cases started at 0 s
    // and 5 s, the driver wakes at 60 s even with no result. Once every running case has been
    // noticed, it waits for results with no deadline.
    Clock::time_point wake = Clock::time_point::max();
    for (const Running& case_running : running) {
      if (!case_running.noticed) wake = std::min(wake, case_running.notice_due);
    }
    std::deque<std::pair<std::size_t, CaseResult>> finished;
    {
      std::unique_lock lock(queue->mutex);
      const auto has_results = [&] { return !queue->results.empty(); };
      if (wake == Clock::time_point::max()) {
        queue->result_ready.wait(lock, has_results);
      } else {
        queue->result_ready.wait_until(lock, wake, has_results);
      }
      // Takes every waiting result in one lock hold, then reports them after the lock is released.
      finished.swap(queue->results);
    }
    for (auto& [position, result] : finished) {
      std::erase_if(running, [&](const Running& r) { return r.position == position; });
      SUITE_TRY(events.case_finished(std::move(result)));
    }
    const Clock::time_point now = Clock::now();
    for (Running& case_running : running) {
      if (case_running.noticed || now < case_running.notice_due) continue;
      case_running.noticed = true;
      SUITE_TRY(events.case_running_long(cases[case_running.position]));
    }
  }
  // Reached only when no case is running, so joining the workers never waits on a case.
  workers.all_finished();
  return {};
}

}  // namespace suite
