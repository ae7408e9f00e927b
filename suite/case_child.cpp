#include "suite/case_child.hpp"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/fatal_error.hpp"
#include "platform/number_format.hpp"
#include "platform/process_exit.hpp"
#include "platform/write_all.hpp"
#include "suite/case_registry.hpp"
#include "suite/case_support.hpp"
#include "suite/running_case.hpp"

extern char** environ;

namespace suite {
namespace {

constexpr int kPassStatus = 0;
constexpr int kFailureStatus = 101;

// Binds every symbol of the launcher when it starts. A child inherits the
// launcher's bindings, but lazily bound ones would be looked up again in
// every child, at a cost that is a sixth of a trivial case's.
constexpr const char* kBindNowVariable = "LD_BIND_NOW";
// The launcher variable's value when the launcher's environment got the
// binding variable from the run, not from the user: the launcher removes it
// again, so that cases see the run's own environment.
constexpr std::string_view kBindNowAdded = "bind-now";

// Whether `entry` ("NAME=value") sets the variable `name`.
bool sets(std::string_view entry, std::string_view name) {
  return entry.starts_with(name) && entry.substr(name.size()).starts_with('=');
}

// This process's environment, with the variable that makes the executable
// the launcher, and binding at start.
std::vector<std::string> launcher_environment() {
  const std::string_view marker = detail::kLauncherVariable;
  std::vector<std::string> environment;
  bool binds_now = false;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    if (sets(text, marker)) continue;
    binds_now = binds_now || sets(text, kBindNowVariable);
    environment.emplace_back(text);
  }
  if (binds_now) {
    environment.push_back(std::string(marker) + "=1");
  } else {
    environment.push_back(std::string(kBindNowVariable) + "=1");
    environment.push_back(std::string(marker) + "=" + std::string(kBindNowAdded));
  }
  return environment;
}

// "the case's process was killed by signal 11 (SIGSEGV)"
std::string killed_by_signal(int signal_number) {
  std::string message = "the case's process was killed by signal ";
  append_decimal(message, static_cast<std::uint64_t>(signal_number));
  if (const char* abbreviation = sigabbrev_np(signal_number)) {
    message += " (SIG";
    message += abbreviation;
    message += ')';
  }
  return message;
}

// The message of a child that ended in a way no case does.
std::string ended_on_its_own(const ChildResult& ended,
                             const std::optional<std::uint64_t>& time_limit_seconds) {
  switch (ended.end) {
    case ChildResult::End::killed_by_signal:
      return killed_by_signal(ended.code);
    case ChildResult::End::over_time_limit: {
      std::string message = "the case's process was killed after ";
      append_decimal(message, time_limit_seconds.value_or(0));
      message += " seconds";
      return message;
    }
    case ChildResult::End::exited:
      break;
  }
  std::string message = "the case's process ended with exit status ";
  append_decimal(message, static_cast<std::uint64_t>(ended.code));
  return message;
}

// Writes a child's failures to the run: the first failure's message, then
// a NUL, then "1" when a failure's message held the text that the case's
// must-fail mark expects, else "0". Allocates nothing, so that it serves a
// failed allocation too.
void report_to_run(std::string_view first_message, bool expected_text_seen) {
  // What the case printed before it failed comes before the report.
  std::fflush(stdout);
  const char end[] = {'\0', expected_text_seen ? '1' : '0'};
  for (const std::string_view part : {first_message, std::string_view(end, sizeof end)}) {
    std::size_t written = 0;
    (void)write_all(kReportDescriptor, part, &::write, written);
  }
}

// The failures that a child reported (see report_to_run); none for no
// report.
FailureRecord decoded(std::string_view report) {
  FailureRecord failures;
  const std::size_t end = report.rfind('\0');
  if (end == std::string_view::npos) return failures;
  failures.first_message = std::string(report.substr(0, end));
  failures.expected_text_seen = report.substr(end + 1) == "1";
  return failures;
}

// Whether a child ended as run_child_case ends it: with the pass status and
// no report, or with the failure status and its failures reported.
bool ended_as_reported(const ChildResult& ended) {
  if (ended.end != ChildResult::End::exited) return false;
  return ended.report.empty() ? ended.code == kPassStatus : ended.code == kFailureStatus;
}

// The fatal-error hook of a child: the failure goes to the run before the
// report ends the process. It takes no lock, since the failure may have
// struck under one (an allocation that failed).
void report_fatal_failure_to_run(std::string_view message) {
  const std::shared_ptr<RunningCase>& running = current_case();
  const std::string_view expected = running ? expected_failure_text(running->test_case()) : "";
  report_to_run(message, message.find(expected) != std::string_view::npos);
}

// A launched child's side: runs the case named `name` with this process's
// descriptors as its output, and ends the process.
[[noreturn]] void run_child_case(std::string_view name) {
  std::string name_storage;
  const std::optional<TestCase> test_case = find_case(registered_definitions(), name, name_storage);
  if (!test_case) fatal_error("no test case is named " + std::string(name));
  // Lines go out as they are written, as on a terminal, so that a crash
  // loses none that were complete.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  set_fatal_error_hook(report_fatal_failure_to_run);
  auto running = std::make_shared<RunningCase>(*test_case, /*captured=*/false);
  current_case() = running;
  set_thread_report_name(test_case->name);
  Bencher bencher(nullptr);
  running->run_body(bencher);
  const FailureRecord failures = running->failures();
  if (!failures.first_message) exit_process(kPassStatus);
  report_to_run(*failures.first_message, failures.expected_text_seen);
  exit_process(kFailureStatus);
}

}  // namespace

IoResult<ProcessLauncher> start_case_launcher() {
  return ProcessLauncher::start("/proc/self/exe", {"/proc/self/exe"}, launcher_environment());
}

CaseResult execute_in_child(const TestCase& test_case, const ExecutionSettings& settings,
                            const ProcessLauncher& launcher) {
  std::optional<Duration> time_limit;
  if (settings.time_limit_seconds) time_limit = Duration{*settings.time_limit_seconds, 0};
  const MonotonicInstant start = monotonic_now();
  IoResult<ChildResult> ended = launcher.run(test_case.name, settings.capture, time_limit);
  const Duration exec_time = elapsed_between(start, monotonic_now());
  if (!ended) {
    return CaseResult{.test_case = test_case, .outcome = CaseOutcome::failed,
                      .exec_time = exec_time,
                      .message = "the case's process could not be started: " +
                                 ended.error().short_form()};
  }
  // A child that ended otherwise than run_child_case ends it (a signal, an
  // exit of the case's own, the time limit) had one more failure, which a
  // must-fail case may expect: SUITE_MUST_FAIL("SIGABRT").
  FailureRecord failures = decoded(ended->report);
  std::string end_message;
  if (!ended_as_reported(*ended)) {
    end_message = ended_on_its_own(*ended, settings.time_limit_seconds);
    failures.add(end_message, expected_failure_text(test_case));
  }
  CaseResult result = judged_result(test_case, exec_time, std::move(ended->output), failures);
  if (result.outcome == CaseOutcome::failed && result.message.empty()) {
    result.message = std::move(end_message);
  }
  apply_time_limit(result, settings.time_limits);
  return result;
}

void serve_as_launcher() {
  // The cases' own processes do not see the marker, nor what they start.
  const char* const marker = getenv(detail::kLauncherVariable);
  if (marker != nullptr && marker == kBindNowAdded) unsetenv(kBindNowVariable);
  unsetenv(detail::kLauncherVariable);
  serve_launch_requests(kLauncherControlDescriptor, run_child_case);
}

}  // namespace suite
