#include "runtime/in_process.hpp"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "driver/case_verdict.hpp"
#include "platform/descriptor.hpp"
#include "platform/exit_status.hpp"
#include "platform/process_tree.hpp"
#include "platform/resource_exhaustion.hpp"
#include "platform/standard_output.hpp"
#include "platform/write_all.hpp"
#include "runtime/case_execution.hpp"

namespace suite {
namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Writes `text` where nothing can be done about a failure; safe in a signal
// handler.
void write_to(int descriptor, std::string_view text) {
  std::size_t written = 0;
  (void)write_all(descriptor, text, &::write, written);
}

// What the process runs, for the handlers of crashes and exits, which may
// only read it.
struct Watched {
  std::atomic<const TestCase*> running_case{nullptr};
  int capture = -1;  // the file of the running case's output, or -1
  int error = -1;    // the run's own standard error
};
constinit Watched watched;

// Copies the captured output so far to `descriptor`; safe in a signal
// handler.
void copy_captured_output(int descriptor) {
  if (watched.capture < 0) return;
  char buffer[4096];
  off_t offset = 0;
  ssize_t count;
  while ((count = pread(watched.capture, buffer, sizeof buffer, offset)) > 0) {
    write_to(descriptor, {buffer, static_cast<std::size_t>(count)});
    offset += count;
  }
}

// "\ncase '{name}' was running when the process {what}\n", then the case's
// output, on the run's standard error, and the end of the process.
[[noreturn]] void report_end_during_case(const TestCase& test_case, std::string_view what) {
  write_to(watched.error, "\ncase '");
  write_to(watched.error, test_case.name);
  write_to(watched.error, "' was running when the process ");
  write_to(watched.error, what);
  write_to(watched.error, "\n");
  copy_captured_output(watched.error);
  _exit(kFailureStatus);
}

void report_crash(int signal_number) {
  const TestCase* running = watched.running_case.load();
  if (running == nullptr) {
    // Not a case's crash: the signal does what it does by default.
    std::signal(signal_number, SIG_DFL);
    raise(signal_number);
    return;
  }
  char what[32] = "received SIG";
  if (const char* abbreviation = sigabbrev_np(signal_number))
    std::strncat(what, abbreviation, sizeof what - std::strlen(what) - 1);
  report_end_during_case(*running, what);
}

void report_exit() {
  if (const TestCase* running = watched.running_case.load())
    report_end_during_case(*running, "exited");
}

// A stack of the calling thread's own for the crash handler, so that a case
// that overflows its stack is reported too. The thread's previous stack
// (a sanitizer's, say) is back when the thread ends.
class ThreadCrashStack {
 public:
  ThreadCrashStack() : stack_(new char[kSize]) {
    const stack_t alternate{.ss_sp = stack_.get(), .ss_flags = 0, .ss_size = kSize};
    sigaltstack(&alternate, &previous_);
  }
  ~ThreadCrashStack() { sigaltstack(&previous_, nullptr); }
  ThreadCrashStack(const ThreadCrashStack&) = delete;
  ThreadCrashStack& operator=(const ThreadCrashStack&) = delete;

 private:
  static constexpr std::size_t kSize = 64 * 1024;
  std::unique_ptr<char[]> stack_;
  stack_t previous_{};
};

constinit std::atomic<bool> crashes_watched = false;

}  // namespace

void prepare_thread_for_crash_reports() {
  if (crashes_watched.load()) thread_local const ThreadCrashStack stack;
}

namespace {

void watch_crashes_and_exits() {
  static const bool watching = [] {
    struct sigaction action{};
    action.sa_handler = report_crash;
    // The handler runs once; should it fault itself, the signal kills.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigfillset(&action.sa_mask);
    for (const int signal_number : kCrashSignals) sigaction(signal_number, &action, nullptr);
    std::atexit(report_exit);
    crashes_watched.store(true);
    return true;
  }();
  (void)watching;
  prepare_thread_for_crash_reports();
}

// The run's process as the host of its cases. It outlives the run, for
// threads of cases that outlast it.
class InProcessHost final : public CaseHost {
 public:
  // Opens the descriptors of a run that `capture`s output or not.
  IoResult<> open(bool capture);
  // Runs `test_case` and tells how it went, `time_limits` judging its time.
  CaseResult run(const TestCase& test_case, Duration bench_time_limit,
                 const std::optional<TimeLimits>& time_limits);
  // Where late failures are told, while the run lasts; null after it.
  void tell(CaseEvents* events) { events_.store(events); }

  int report_descriptor() override {
    return capture_.is_open() ? capture_.number() : error_.number();
  }
  void failure_recorded(const RunningCase&, std::string_view) override {}
  [[noreturn]] void end_after_failure(RunningCase& running, std::string_view message,
                                      const SourcePosition& where) override;
  void late_failure(std::string_view text) override;

 private:
  void begin_case();
  std::string end_case();

  std::atomic<CaseEvents*> events_ = nullptr;
  Descriptor capture_;  // the file that descriptors 1 and 2 go to during a case
  Descriptor output_;   // the run's own descriptors 1 and 2
  Descriptor error_;
};

IoResult<> InProcessHost::open(bool capture) {
  SUITE_TRY_ASSIGN(output_, make_private(dup(STDOUT_FILENO)));
  SUITE_TRY_ASSIGN(error_, make_private(dup(STDERR_FILENO)));
  capture_.close();
  if (capture) {
    const int file = memfd_create("suite-case-output", MFD_CLOEXEC);
    if (file < 0) return std::unexpected(IoError::from_os(errno));
    SUITE_TRY_ASSIGN(capture_, make_private(file));
  }
  watched.capture = capture_.number();
  watched.error = error_.number();
  return {};
}

CaseResult InProcessHost::run(const TestCase& test_case, Duration bench_time_limit,
                              const std::optional<TimeLimits>& time_limits) {
  const auto running = std::make_shared<RunningCase>(test_case, *this);
  set_thread_case(running);
  set_process_case(running);
  begin_case();
  watched.running_case.store(&test_case);
  // In a case, allocation failures throw and a broken pipe or a file past
  // its limit raise their signals, as they do outside the framework; the
  // programs that the case starts inherit those dispositions.
  const std::new_handler framework_handler = std::set_new_handler(nullptr);
  for (const int signal_number : kSignalsIgnoredForWrites) std::signal(signal_number, SIG_DFL);
  const CaseEnd end = run_case_body(*running, bench_time_limit);
  for (const int signal_number : kSignalsIgnoredForWrites) std::signal(signal_number, SIG_IGN);
  std::set_new_handler(framework_handler);
  watched.running_case.store(nullptr);
  std::string output = end_case();
  running->end();
  set_process_case(nullptr);
  set_thread_case(nullptr);
  return finished_result(test_case, end, std::move(output), running->failures(), time_limits);
}

void InProcessHost::begin_case() {
  flush_standard_streams();
  if (!capture_.is_open()) return;
  dup2(capture_.number(), STDOUT_FILENO);
  dup2(capture_.number(), STDERR_FILENO);
}

std::string InProcessHost::end_case() {
  // What went through uncaptured stays between the case's report lines.
  flush_standard_streams();
  dup2(output_.number(), STDOUT_FILENO);
  dup2(error_.number(), STDERR_FILENO);
  std::string output;
  if (!capture_.is_open()) return output;
  char buffer[4096];
  ssize_t count;
  while ((count = pread(capture_.number(), buffer, sizeof buffer,
                        static_cast<off_t>(output.size()))) > 0)
    output.append(buffer, static_cast<std::size_t>(count));
  (void)ftruncate(capture_.number(), 0);
  lseek(capture_.number(), 0, SEEK_SET);
  return output;
}

void InProcessHost::end_after_failure(RunningCase&, std::string_view message,
                                      const SourcePosition& where) {
  // The run ends here: the case's output first, then the report.
  watched.running_case.store(nullptr);
  const std::string output = end_case();
  (void)standard_output().write(output);
  (void)standard_output().flush();
  fatal_error_at(message, where);
}

void InProcessHost::late_failure(std::string_view text) {
  if (CaseEvents* events = events_.load()) {
    (void)events->thread_failed_late(text);
  } else {
    (void)write_standard_error(text);
  }
}

}  // namespace

IoResult<> run_in_process(std::span<const TestCase> cases, const RunConfiguration& configuration,
                          Duration bench_time_limit, CaseEvents& events) {
  static InProcessHost* const host = new InProcessHost;
  SUITE_TRY(host->open(configuration.capture()));
  // What the cases start is found and ended with the run, as with workers.
  adopt_orphaned_descendants();
  watch_crashes_and_exits();
  // Lines go out as they are written, as on a terminal, so that a crash
  // keeps every complete line in the case's output.
  std::fflush(stdout);
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  host->tell(&events);
  IoResult<> ran = [&]() -> IoResult<> {
    for (const TestCase& test_case : cases) {
      if (configuration.options.stop_on_first_failure && events.any_failed()) break;
      SUITE_TRY(events.case_started(test_case));
      SUITE_TRY(events.case_finished(
          test_case.ignored
              ? ignored_result(test_case)
              : host->run(test_case, bench_time_limit, configuration.options.time_limits)));
    }
    return {};
  }();
  host->tell(nullptr);
  kill_adopted_children({});
  return ran;
}

}  // namespace suite
