#include "suite/case_child.hpp"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <unistd.h>

#include "platform/fatal_error.hpp"
#include "platform/number_format.hpp"
#include "platform/process_exit.hpp"
#include "platform/subprocess.hpp"
#include "platform/write_all.hpp"
#include "suite/case_support.hpp"
#include "suite/running_case.hpp"

extern char** environ;

namespace suite {
namespace {

constexpr int kPassStatus = 0;
constexpr int kFailureStatus = 101;

// The whole environment of this process, with the variable that names the
// case a child runs set to `name`.
std::vector<std::string> child_environment(std::string_view name) {
  const std::string_view marker = detail::kChildCaseVariable;
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    if (text.starts_with(marker) && text.substr(marker.size()).starts_with('=')) continue;
    environment.emplace_back(text);
  }
  std::string setting(marker);
  setting += '=';
  setting += name;
  environment.push_back(std::move(setting));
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
std::string ended_on_its_own(const SubprocessResult& ended,
                             const std::optional<std::uint64_t>& time_limit_seconds) {
  switch (ended.end) {
    case SubprocessResult::End::killed_by_signal:
      return killed_by_signal(ended.code);
    case SubprocessResult::End::over_time_limit: {
      std::string message = "the case's process was killed after ";
      append_decimal(message, time_limit_seconds.value_or(0));
      message += " seconds";
      return message;
    }
    case SubprocessResult::End::exited:
      break;
  }
  std::string message = "the case's process ended with exit status ";
  append_decimal(message, static_cast<std::uint64_t>(ended.code));
  return message;
}

// The fatal-error hook of a child: the failure's message goes to the
// parent before the report ends the process.
void report_message_to_parent(std::string_view message) {
  // What the case printed before it failed comes before the report.
  std::fflush(stdout);
  std::size_t written = 0;
  (void)write_all(kReportDescriptor, message, &::write, written);
}

}  // namespace

CaseResult execute_in_child(const TestCase& test_case, const ExecutionSettings& settings) {
  SubprocessSpec spec{
      .program = "/proc/self/exe",
      .arguments = {std::string(test_case.name)},
      .environment = child_environment(test_case.name),
      .capture_output = settings.capture,
  };
  if (settings.time_limit_seconds) spec.time_limit = Duration{*settings.time_limit_seconds, 0};

  const MonotonicInstant start = monotonic_now();
  IoResult<SubprocessResult> ended = run_subprocess(spec);
  const Duration exec_time = elapsed_between(start, monotonic_now());
  if (!ended) {
    return CaseResult{.test_case = test_case, .outcome = CaseOutcome::failed,
                      .exec_time = exec_time,
                      .message = "the case's process could not be started: " +
                                 ended.error().short_form()};
  }
  if (ended->end == SubprocessResult::End::exited &&
      (ended->code == kPassStatus || ended->code == kFailureStatus)) {
    std::optional<std::string> failure;
    if (ended->code == kFailureStatus) failure = std::move(ended->report);
    CaseResult result = judged_result(test_case, exec_time, std::move(ended->output), failure);
    apply_time_limit(result, settings.time_limits);
    return result;
  }
  return CaseResult{.test_case = test_case, .outcome = CaseOutcome::failed,
                    .exec_time = exec_time, .output = std::move(ended->output),
                    .message = ended_on_its_own(*ended, settings.time_limit_seconds)};
}

void run_child_case(const TestCase& test_case) {
  // A child whose parent goes does not run on by itself.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Lines go out as they are written, as on a terminal, so that a crash
  // loses none that were complete.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);

  set_fatal_error_hook(report_message_to_parent);
  auto running = std::make_shared<RunningCase>(test_case, /*captured=*/false);
  current_case() = running;
  set_thread_report_name(test_case.name);
  Bencher bencher(nullptr);
  running->run_body(bencher);
  const std::optional<std::string> failure = running->failure();
  if (!failure) exit_process(kPassStatus);
  report_message_to_parent(*failure);
  exit_process(kFailureStatus);
}

}  // namespace suite
