#include "platform/subprocess.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace suite {
namespace {

// A descriptor closed when it goes away.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int number) : number_(number) {}
  Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(number_, other.number_);
    return *this;
  }
  ~Descriptor() { close(); }

  int number() const { return number_; }
  bool is_open() const { return number_ >= 0; }
  void close() {
    if (number_ >= 0) ::close(std::exchange(number_, -1));
  }

 private:
  int number_ = -1;
};

// The lowest descriptor a pipe end may take, above the child's standard
// descriptors and its report descriptor, so that placing an end onto one of
// them never finds it there already.
constexpr int kLowestPipeDescriptor = 10;

struct Pipe {
  Descriptor read;
  Descriptor write;
};

IoResult<Pipe> make_pipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(IoError::from_os(errno));
  Pipe made{Descriptor(ends[0]), Descriptor(ends[1])};
  for (Descriptor* end : {&made.read, &made.write}) {
    const int moved = fcntl(end->number(), F_DUPFD_CLOEXEC, kLowestPipeDescriptor);
    if (moved < 0) return std::unexpected(IoError::from_os(errno));
    *end = Descriptor(moved);
  }
  return made;
}

// Null-terminated pointers to `texts`, as exec takes them.
std::vector<char*> pointers_to(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Starts the child in a process group of its own, every signal at its
// default action and none blocked.
IoResult<pid_t> spawn(const SubprocessSpec& spec, int output, int report) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (spec.capture_output) {
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
  }
  posix_spawn_file_actions_adddup2(&actions, report, kReportDescriptor);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> argv = pointers_to(spec.arguments);
  std::vector<char*> envp = pointers_to(spec.environment);
  pid_t child = -1;
  const int error =
      posix_spawn(&child, spec.program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return std::unexpected(IoError::from_os(error));
  return child;
}

// Appends what `descriptor` holds now to `text`; closes it at its end.
void read_available(Descriptor& descriptor, std::string& text) {
  char buffer[4096];
  while (descriptor.is_open()) {
    const ssize_t count = ::read(descriptor.number(), buffer, sizeof buffer);
    if (count > 0) {
      text.append(buffer, static_cast<std::size_t>(count));
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    // At its end, or on an error no later read mends, the stream is done.
    if (count == 0 || errno != EAGAIN) descriptor.close();
    return;
  }
}

// Milliseconds from now until `deadline`, rounded up, for poll: -1 without
// a deadline, 0 once it has passed.
int milliseconds_until(const std::optional<MonotonicInstant>& deadline) {
  if (!deadline) return -1;
  const Duration left = elapsed_between(monotonic_now(), *deadline);
  if (left == Duration{}) return 0;
  return static_cast<int>(left.seconds * 1000 + (left.nanoseconds + 999'999) / 1'000'000);
}

}  // namespace

IoResult<SubprocessResult> run_subprocess(const SubprocessSpec& spec) {
  auto output = make_pipe();
  if (!output) return std::unexpected(std::move(output).error());
  auto report = make_pipe();
  if (!report) return std::unexpected(std::move(report).error());

  const auto started = spawn(spec, output->write.number(), report->write.number());
  if (!started) return std::unexpected(started.error());
  const pid_t child = *started;
  output->write.close();
  report->write.close();
  if (!spec.capture_output) output->read.close();
  for (const Descriptor* end : {&output->read, &report->read}) {
    if (end->is_open()) fcntl(end->number(), F_SETFL, O_NONBLOCK);
  }

  // The child's end shows on a process descriptor; without one (an old
  // kernel), the loop looks at the child every few milliseconds.
  Descriptor process(static_cast<int>(syscall(SYS_pidfd_open, child, 0)));
  constexpr int kLookEveryMilliseconds = 20;

  std::optional<MonotonicInstant> deadline;
  if (spec.time_limit) {
    deadline = monotonic_now();
    deadline->time.tv_sec += static_cast<time_t>(spec.time_limit->seconds);
    deadline->time.tv_nsec += spec.time_limit->nanoseconds;
    if (deadline->time.tv_nsec >= 1'000'000'000) {
      deadline->time.tv_nsec -= 1'000'000'000;
      ++deadline->time.tv_sec;
    }
  }

  SubprocessResult result;
  int status = 0;
  for (;;) {
    pollfd watched[3] = {{output->read.number(), POLLIN, 0},
                         {report->read.number(), POLLIN, 0},
                         {process.number(), POLLIN, 0}};
    int timeout = milliseconds_until(deadline);
    if (!process.is_open() && (timeout < 0 || timeout > kLookEveryMilliseconds))
      timeout = kLookEveryMilliseconds;
    if (poll(watched, 3, timeout) < 0 && errno != EINTR)
      return std::unexpected(IoError::from_os(errno));
    read_available(output->read, result.output);
    read_available(report->read, result.report);
    if (waitpid(child, &status, WNOHANG) == child) break;
    if (deadline && milliseconds_until(deadline) == 0) {
      kill(-child, SIGKILL);
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      result.end = SubprocessResult::End::over_time_limit;
      break;
    }
  }
  // Whatever the child started ends with it, and leaves the pipes to drain.
  kill(-child, SIGKILL);
  read_available(output->read, result.output);
  read_available(report->read, result.report);

  if (result.end != SubprocessResult::End::over_time_limit) {
    if (WIFSIGNALED(status)) {
      result.end = SubprocessResult::End::killed_by_signal;
      result.code = WTERMSIG(status);
    } else {
      result.code = WEXITSTATUS(status);
    }
  }
  return result;
}

}  // namespace suite
