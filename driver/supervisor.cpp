#include "driver/supervisor.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "driver/case_verdict.hpp"
#include "driver/worker_process.hpp"
#include "platform/fatal_error.hpp"
#include "platform/process_tree.hpp"
#include "platform/standard_output.hpp"

namespace suite {
namespace {

// A worker is handed about this much work at a time, judged by its last
// case, so that short cases never wait for the run between them, while long
// ones stay free to go to whichever worker is free first.
constexpr std::uint64_t kHandOutNanoseconds = 2'000'000;
constexpr std::uint64_t kMostHandedOut = 1024;
// While every worker has cases queued, the run reads their channels this
// often instead of waking for every case that ends: a wake-up of the run
// costs more than a short case.
constexpr long kBatchNanoseconds = 200'000;
constexpr std::size_t kReadSize = 64 * 1024;
// The most a worker's channel is read at once, so that a case that never
// stops writing leaves the other workers and the timers their turn.
constexpr int kReadsAtOnce = 16;

// The signals that end a run, whose default action the run keeps but
// precedes by killing every process its cases started.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Milliseconds until `limit` has passed since `start`, rounded up, for poll.
int milliseconds_left(MonotonicInstant start, Duration limit) {
  const Duration elapsed = elapsed_between(start, monotonic_now());
  if (elapsed >= limit) return 0;
  const std::uint64_t left_ns =
      (limit.seconds - elapsed.seconds) * 1'000'000'000 + limit.nanoseconds - elapsed.nanoseconds;
  return static_cast<int>(std::min<std::uint64_t>((left_ns + 999'999) / 1'000'000, 1 << 30));
}

// A worker process and the cases handed to it.
struct Worker {
  explicit Worker(WorkerProcess started, const FrameMarker& marker)
      : process(std::move(started)), reader(marker) {}

  WorkerProcess process;
  ChannelReader reader;
  std::deque<std::size_t> queue;  // positions handed out, in order; the first runs
  std::size_t runnable_handed = 0;
  std::uint64_t last_case_nanoseconds = 0;  // 0 before its first case ends
  bool commands_closed = false;
  bool leaving = false;  // it said it ends: nothing more starts in it
  bool settled = false;  // ... and it leaves nothing to wait for
  // The first case of the queue, once it has begun.
  bool head_begun = false;
  MonotonicInstant head_start{};
  bool noticed = false;
  bool over_time = false;
  FailureRecord failures;
  std::string output;

  // Whether nothing more runs in it: it ends once its last case is done.
  bool finished() const { return leaving || (commands_closed && queue.empty()); }
};

class Supervisor {
 public:
  Supervisor(std::span<const TestCase> cases, const RunConfiguration& configuration,
             std::uint64_t worker_count, Duration bench_time_limit, CaseEvents& events);
  ~Supervisor();
  Supervisor(const Supervisor&) = delete;
  Supervisor& operator=(const Supervisor&) = delete;

  IoResult<> run();

 private:
  class Listener;

  bool stopped() const {
    return configuration_.options.stop_on_first_failure && events_.any_failed();
  }
  bool has_pending() const { return !stopped() && (!returned_.empty() || next_ < cases_.size()); }
  std::size_t take_pending();
  std::size_t depth(const Worker& worker) const;
  // Whether every worker that runs a case has more queued behind it.
  bool batching() const;

  // Reads the channels that `watched` found ready (all of them in a
  // `batch`), ends the workers that ended when `children` may have, and
  // checks the timers.
  IoResult<> handle_workers(const std::vector<pollfd>& watched, bool batch, bool children);
  IoResult<> start_workers();
  IoResult<> hand_out(Worker& worker);
  IoResult<> begin_head(Worker& worker);
  // Reads what the channel holds, in at most `most_reads` reads.
  IoResult<> read_channel(Worker& worker, int most_reads = kReadsAtOnce);
  IoResult<> on_frame(Worker& worker, FrameKind kind, std::string_view payload);
  IoResult<> finish_head(Worker& worker, const CaseEnd& end);
  // Reports and replaces the worker at `index`, which ended with
  // `status` (as waitpid gives it).
  IoResult<> end_worker(std::size_t index, int status);
  // Lets go of the worker at `index`, which said that it leaves nothing to
  // wait for: its end overlaps what the run does next.
  void settle(std::size_t index);
  IoResult<> check_timers();
  IoResult<> report_without_workers();
  // How long to wait for the workers: until the next notice or time limit
  // is due, at most a batch's time when `batch`; tv_sec -1 for ever.
  timespec poll_timeout(bool batch) const;
  // Takes SIGCHLD, and the signals that end a run, through `signals_`.
  void watch_signals();
  // Reads the signals received; ends the run on one that ends it. True
  // when a child may have ended.
  bool take_signals();
  [[noreturn]] void end_by_signal(int signal_number);
  void kill_everything();

  const std::span<const TestCase> cases_;
  const RunConfiguration& configuration_;
  const std::uint64_t worker_count_;
  WorkerSetup setup_;
  CaseEvents& events_;
  std::size_t next_ = 0;              // the next position never handed out
  std::deque<std::size_t> returned_;  // handed back unstarted by a worker that ended
  std::size_t runnable_pending_ = 0;  // cases to run among those not handed out
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<pid_t> settled_;  // workers let go of before they ended
  Descriptor signals_;
  SignalState plain_{};  // before the run watched signals
};

// Takes a worker's channel apart into its case's output and its frames.
class Supervisor::Listener final : public ChannelListener {
 public:
  Listener(Supervisor& supervisor, Worker& worker) : supervisor_(supervisor), worker_(worker) {}

  void on_output(std::string_view bytes) override {
    // Bytes written while no case of the worker runs belong to none.
    if (worker_.head_begun) worker_.output += bytes;
  }
  void on_frame(FrameKind kind, std::string_view payload) override {
    if (!result_) return;
    result_ = supervisor_.on_frame(worker_, kind, payload);
  }
  IoResult<> result() { return std::move(result_); }

 private:
  Supervisor& supervisor_;
  Worker& worker_;
  IoResult<> result_;
};

Supervisor::Supervisor(std::span<const TestCase> cases, const RunConfiguration& configuration,
                       std::uint64_t worker_count, Duration bench_time_limit,
                       CaseEvents& events)
    : cases_(cases), configuration_(configuration), worker_count_(worker_count),
      events_(events) {
  setup_.capture = configuration.capture();
  setup_.bench_time_limit = bench_time_limit;
  runnable_pending_ = static_cast<std::size_t>(
      std::ranges::count(cases, false, &TestCase::ignored));
}

Supervisor::~Supervisor() {
  kill_everything();
  if (signals_.is_open()) {
    sigaction(SIGCHLD, &plain_.child_action, nullptr);
    sigprocmask(SIG_SETMASK, &plain_.mask, nullptr);
  }
}

std::size_t Supervisor::take_pending() {
  if (returned_.empty()) return next_++;
  const std::size_t position = returned_.front();
  returned_.pop_front();
  return position;
}

std::size_t Supervisor::depth(const Worker& worker) const {
  // Output straight through, --fail-fast and isolation hand out one case at
  // a time: a case's report line comes before what it prints, no case
  // starts after a failure, and a worker runs one case.
  const RunOptions& options = configuration_.options;
  if (options.no_capture || options.stop_on_first_failure || configuration_.isolate) return 1;
  if (worker.last_case_nanoseconds == 0) return 1;
  return std::clamp<std::uint64_t>(kHandOutNanoseconds / worker.last_case_nanoseconds, 1,
                                   kMostHandedOut);
}

bool Supervisor::batching() const {
  return std::ranges::all_of(workers_, [](const auto& worker) {
    return !worker->head_begun || worker->queue.size() > 1;
  });
}

IoResult<> Supervisor::run() {
  if (runnable_pending_ == 0) return report_without_workers();
  setup_.marker = random_frame_marker();
  share_first_report_with_forks();
  adopt_orphaned_descendants();
  watch_signals();
  SUITE_TRY(start_workers());
  std::vector<pollfd> watched;
  while (!workers_.empty()) {
    const bool batch = batching();
    watched.assign({{signals_.number(), POLLIN, 0}});
    for (const auto& worker : workers_)
      watched.push_back({batch ? -1 : worker->process.channel(), POLLIN, 0});
    const timespec timeout = poll_timeout(batch);
    if (ppoll(watched.data(), watched.size(), timeout.tv_sec < 0 ? nullptr : &timeout,
              nullptr) < 0 &&
        errno != EINTR)
      return std::unexpected(IoError::from_os(errno));
    const bool children = watched[0].revents != 0 && take_signals();
    SUITE_TRY(handle_workers(watched, batch, children));
    // What the workers told is out before the run waits for them again.
    SUITE_TRY(standard_output().flush());
  }
  return report_without_workers();
}

IoResult<> Supervisor::handle_workers(const std::vector<pollfd>& watched, bool batch,
                                      bool children) {
  // Cases that ended together are reported together, each piece flushed
  // with the rest rather than in a write of its own. Output that goes
  // straight through needs each piece out before the next case starts.
  std::optional<FlushDeferral> together;
  if (configuration_.capture()) together.emplace();
  // Workers that ended leave the list as they are found, from the back;
  // workers started meanwhile join it behind those that were watched.
  for (std::size_t i = watched.size() - 1; i-- > 0;) {
    if (batch || watched[1 + i].revents != 0) SUITE_TRY(read_channel(*workers_[i]));
    if (workers_[i]->settled) {
      settle(i);
      continue;
    }
    if (!children) continue;
    if (const std::optional<int> status = workers_[i]->process.ended())
      SUITE_TRY(end_worker(i, *status));
  }
  return check_timers();
}

IoResult<> Supervisor::start_workers() {
  std::vector<int> others = {signals_.number()};
  for (const auto& worker : workers_) std::ranges::copy(worker->process.descriptors(),
                                                        std::back_inserter(others));
  const std::size_t first_new = workers_.size();
  // A worker that runs nothing more makes room for a new one before it has
  // ended, so that starting one overlaps the other's end.
  auto active = static_cast<std::size_t>(
      std::ranges::count_if(workers_, [](const auto& worker) { return !worker->finished(); }));
  const std::size_t wanted = std::min<std::size_t>(worker_count_, active + runnable_pending_);
  for (; active < wanted && !stopped(); ++active) {
    IoResult<WorkerProcess> started = WorkerProcess::start(
        cases_, *cases_.front().definition->support, setup_, others, plain_);
    if (!started) {
      // The workers there are take the cases; without any, the run cannot go on.
      if (!workers_.empty()) break;
      fatal_error("could not start a worker process: " + started.error().short_form());
    }
    std::ranges::copy(started->descriptors(), std::back_inserter(others));
    workers_.push_back(std::make_unique<Worker>(*std::move(started), setup_.marker));
  }
  for (std::size_t i = first_new; i < workers_.size(); ++i) SUITE_TRY(hand_out(*workers_[i]));
  return {};
}

IoResult<> Supervisor::hand_out(Worker& worker) {
  SUITE_TRY(begin_head(worker));
  // A worker with half its cases still to run needs no more yet: handing
  // out in batches saves a write, and a wake-up of the worker, per case.
  if (worker.queue.size() > depth(worker) / 2) return {};
  std::vector<std::uint32_t> batch;
  for (;;) {
    SUITE_TRY(begin_head(worker));
    const bool full = worker.commands_closed || worker.queue.size() >= depth(worker) ||
                      (configuration_.isolate && worker.runnable_handed > 0);
    if (full || !has_pending()) break;
    const std::size_t position = take_pending();
    worker.queue.push_back(position);
    if (cases_[position].ignored) continue;
    batch.push_back(static_cast<std::uint32_t>(position));
    ++worker.runnable_handed;
    --runnable_pending_;
  }
  if (!batch.empty()) worker.process.send(batch);
  // Nothing more comes to this worker: it ends once its cases are done,
  // without waiting for the run to say so. Cases that another worker hands
  // back then go to a new one.
  const bool done = !has_pending() || (configuration_.isolate && worker.runnable_handed > 0);
  if (done && !worker.commands_closed) {
    worker.process.close_commands();
    worker.commands_closed = true;
  }
  return {};
}

IoResult<> Supervisor::begin_head(Worker& worker) {
  while (!worker.queue.empty() && !worker.head_begun) {
    const TestCase& test_case = cases_[worker.queue.front()];
    SUITE_TRY(events_.case_started(test_case));
    if (test_case.ignored) {
      worker.queue.pop_front();
      SUITE_TRY(events_.case_finished(ignored_result(test_case)));
      continue;
    }
    worker.head_begun = true;
    worker.head_start = monotonic_now();
    worker.noticed = false;
    worker.over_time = false;
    worker.failures = {};
    worker.output.clear();
  }
  return {};
}

IoResult<> Supervisor::read_channel(Worker& worker, int most_reads) {
  Listener listener(*this, worker);
  char buffer[kReadSize];
  for (int reads = 0; reads < most_reads; ++reads) {
    const ssize_t count = read(worker.process.channel(), buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    worker.reader.feed({buffer, static_cast<std::size_t>(count)}, listener);
    SUITE_TRY(listener.result());
    // A read that did not fill the buffer emptied the pipe: what the worker
    // writes meanwhile waits for the next look, not for a read of its own.
    if (static_cast<std::size_t>(count) < sizeof buffer) break;
  }
  return listener.result();
}

IoResult<> Supervisor::on_frame(Worker& worker, FrameKind kind, std::string_view payload) {
  if (kind == FrameKind::late_failure) return events_.thread_failed_late(payload);
  if (!worker.head_begun) return {};
  const TestCase& test_case = cases_[worker.queue.front()];
  if (kind == FrameKind::failure) worker.failures.add(payload, test_case.expected_text);
  if (kind != FrameKind::finished) return {};
  const std::optional<CaseEnd> end = decode_case_end(payload);
  return end ? finish_head(worker, *end) : IoResult<>();
}

IoResult<> Supervisor::finish_head(Worker& worker, const CaseEnd& end) {
  const TestCase& test_case = cases_[worker.queue.front()];
  worker.queue.pop_front();
  worker.head_begun = false;
  worker.last_case_nanoseconds =
      std::max<std::uint64_t>(end.exec_time.seconds * 1'000'000'000 + end.exec_time.nanoseconds, 1);
  worker.leaving = end.worker_ends;
  worker.settled = end.worker_ends && end.nothing_left && worker.queue.empty();
  SUITE_TRY(events_.case_finished(finished_result(test_case, end, std::move(worker.output),
                                                  worker.failures,
                                                  configuration_.options.time_limits)));
  if (!worker.leaving) SUITE_TRY(hand_out(worker));
  return worker.finished() ? start_workers() : IoResult<>();
}

IoResult<> Supervisor::end_worker(std::size_t index, int status) {
  Worker& worker = *workers_[index];
  worker.process.kill();  // what is left of its process group
  Listener listener(*this, worker);
  SUITE_TRY(read_channel(worker, std::numeric_limits<int>::max()));
  worker.reader.finish(listener);
  // Processes that left the group are found among the adopted ones, which
  // belong to this worker alone when no other runs. Once no case is left,
  // the run's last look at them comes after every worker has ended.
  if (workers_.size() == 1 && has_pending()) kill_adopted_children({});
  if (worker.head_begun) {
    const TestCase& test_case = cases_[worker.queue.front()];
    worker.queue.pop_front();
    const std::string message = worker.over_time
                                    ? time_limit_message(*configuration_.case_time_limit_seconds)
                                    : process_end_message(status);
    worker.failures.add(message, test_case.expected_text);
    CaseResult result =
        judged_result(test_case, elapsed_between(worker.head_start, monotonic_now()),
                      std::move(worker.output), worker.failures);
    if (result.outcome == CaseOutcome::failed && result.message.empty()) result.message = message;
    SUITE_TRY(events_.case_finished(std::move(result)));
  }
  // What it was handed and never started goes to the next worker.
  for (auto position = worker.queue.rbegin(); position != worker.queue.rend(); ++position) {
    returned_.push_front(*position);
    if (!cases_[*position].ignored) ++runnable_pending_;
  }
  workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(index));
  return start_workers();
}

void Supervisor::settle(std::size_t index) {
  workers_[index]->process.kill();  // what it started is gone already
  settled_.push_back(workers_[index]->process.pid());
  workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(index));
}

IoResult<> Supervisor::check_timers() {
  const std::optional<std::uint64_t>& limit = configuration_.case_time_limit_seconds;
  for (const auto& worker : workers_) {
    if (!worker->head_begun) continue;
    if (configuration_.multithreaded() && !worker->noticed &&
        milliseconds_left(worker->head_start, configuration_.timeout_notice) == 0) {
      worker->noticed = true;
      SUITE_TRY(events_.case_running_long(cases_[worker->queue.front()]));
    }
    if (limit && !worker->over_time &&
        milliseconds_left(worker->head_start, Duration{*limit, 0}) == 0) {
      worker->over_time = true;
      worker->process.kill();
    }
  }
  return {};
}

timespec Supervisor::poll_timeout(bool batch) const {
  int timeout = -1;
  const auto sooner = [&](int candidate) {
    timeout = timeout < 0 ? candidate : std::min(timeout, candidate);
  };
  for (const auto& worker : workers_) {
    if (!worker->head_begun) continue;
    if (configuration_.multithreaded() && !worker->noticed)
      sooner(milliseconds_left(worker->head_start, configuration_.timeout_notice));
    if (configuration_.case_time_limit_seconds && !worker->over_time)
      sooner(milliseconds_left(worker->head_start, {*configuration_.case_time_limit_seconds, 0}));
  }
  if (batch && timeout != 0) return {0, kBatchNanoseconds};
  return {timeout < 0 ? -1 : timeout / 1000, (timeout < 0 ? 0 : timeout % 1000) * 1'000'000L};
}

IoResult<> Supervisor::report_without_workers() {
  // Only cases marked ignored are left: a run that has no case to run, or
  // the tail of one whose workers had nothing else.
  while (has_pending()) {
    const TestCase& test_case = cases_[take_pending()];
    SUITE_TRY(events_.case_started(test_case));
    SUITE_TRY(events_.case_finished(ignored_result(test_case)));
  }
  return {};
}

void Supervisor::watch_signals() {
  sigset_t watched;
  sigemptyset(&watched);
  sigaddset(&watched, SIGCHLD);
  for (const int signal_number : kEndingSignals) {
    struct sigaction current{};
    sigaction(signal_number, nullptr, &current);
    // A signal that the run was told to ignore (nohup) stays ignored.
    if (current.sa_handler == SIG_DFL) sigaddset(&watched, signal_number);
  }
  // Ended workers must stay to be waited for, whatever the run inherited.
  struct sigaction child_default{};
  child_default.sa_handler = SIG_DFL;
  sigaction(SIGCHLD, &child_default, &plain_.child_action);
  sigprocmask(SIG_BLOCK, &watched, &plain_.mask);
  const int descriptor = signalfd(-1, &watched, SFD_CLOEXEC | SFD_NONBLOCK);
  if (descriptor >= 0) {
    if (IoResult<Descriptor> moved = make_private(descriptor)) signals_ = *std::move(moved);
  }
}

bool Supervisor::take_signals() {
  bool children = false;
  signalfd_siginfo received{};
  while (read(signals_.number(), &received, sizeof received) == sizeof received) {
    const auto signal_number = static_cast<int>(received.ssi_signo);
    if (signal_number != SIGCHLD) end_by_signal(signal_number);
    children = true;
  }
  return children;
}

void Supervisor::end_by_signal(int signal_number) {
  kill_everything();
  std::signal(signal_number, SIG_DFL);
  sigprocmask(SIG_SETMASK, &plain_.mask, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);
}

void Supervisor::kill_everything() {
  for (const auto& worker : workers_) worker->process.kill();
  for (const auto& worker : workers_) (void)worker->process.reap();
  workers_.clear();
  // Settled workers are ending on their own; one that has ended is waited
  // for now, the others when the run ends.
  kill_adopted_children(settled_);
  for (const pid_t settled : settled_) waitpid(settled, nullptr, WNOHANG);
}

}  // namespace

IoResult<> supervise_cases(std::span<const TestCase> cases,
                           const RunConfiguration& configuration, std::uint64_t worker_count,
                           Duration bench_time_limit, CaseEvents& events) {
  Supervisor supervisor(cases, configuration, worker_count, bench_time_limit, events);
  return supervisor.run();
}

}  // namespace suite
