#include "platform/process_launcher.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <span>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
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
  // Gives the descriptor up without closing it.
  int release() { return std::exchange(number_, -1); }
  void close() {
    if (number_ >= 0) ::close(std::exchange(number_, -1));
  }

 private:
  int number_ = -1;
};

// The lowest descriptor a pipe end or socket may take, above the standard
// descriptors and descriptor 3, so that placing an end onto one of them
// never finds it there already.
constexpr int kLowestPrivateDescriptor = 10;

// `descriptor` moved to kLowestPrivateDescriptor or above, close-on-exec.
IoResult<Descriptor> moved_up(int descriptor) {
  Descriptor original(descriptor);
  const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, kLowestPrivateDescriptor);
  if (moved < 0) return std::unexpected(IoError::from_os(errno));
  return Descriptor(moved);
}

struct Pipe {
  Descriptor read;
  Descriptor write;
};

IoResult<Pipe> make_pipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(IoError::from_os(errno));
  SUITE_TRY_ASSIGN(Descriptor read, moved_up(ends[0]));
  SUITE_TRY_ASSIGN(Descriptor write, moved_up(ends[1]));
  fcntl(read.number(), F_SETFL, O_NONBLOCK);
  return Pipe{std::move(read), std::move(write)};
}

// What the launcher tells about one child, on the child's status pipe.
struct StatusRecord {
  enum Kind : std::int32_t { started, ended };
  Kind kind;
  std::int32_t value;  // the child's process id, or its wait status
};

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

std::optional<MonotonicInstant> deadline_after(const std::optional<Duration>& time_limit) {
  if (!time_limit) return std::nullopt;
  MonotonicInstant deadline = monotonic_now();
  deadline.time.tv_sec += static_cast<time_t>(time_limit->seconds);
  deadline.time.tv_nsec += time_limit->nanoseconds;
  if (deadline.time.tv_nsec >= 1'000'000'000) {
    deadline.time.tv_nsec -= 1'000'000'000;
    ++deadline.time.tv_sec;
  }
  return deadline;
}

// Null-terminated pointers to `texts`, as exec takes them.
std::vector<char*> pointers_to(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Sends `request` with `descriptors` attached; one message, so that
// requests from several threads never mix.
IoResult<> send_request(int control, std::string_view request,
                        std::span<const int> descriptors) {
  iovec text{const_cast<char*>(request.data()), request.size()};
  alignas(cmsghdr) char space[CMSG_SPACE(3 * sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &text;
  message.msg_iovlen = 1;
  message.msg_control = space;
  message.msg_controllen = CMSG_SPACE(descriptors.size() * sizeof(int));
  cmsghdr* attached = CMSG_FIRSTHDR(&message);
  attached->cmsg_level = SOL_SOCKET;
  attached->cmsg_type = SCM_RIGHTS;
  attached->cmsg_len = CMSG_LEN(descriptors.size() * sizeof(int));
  std::memcpy(CMSG_DATA(attached), descriptors.data(), descriptors.size() * sizeof(int));
  while (sendmsg(control, &message, MSG_NOSIGNAL) < 0) {
    if (errno != EINTR) return std::unexpected(IoError::from_os(errno));
  }
  return {};
}

// The launcher's side of one request, as received.
struct Request {
  std::string text;
  std::vector<Descriptor> descriptors;  // status, report, then output when captured
};

// The next request on `control`, or nothing once the connection closed.
std::optional<Request> receive_request(int control) {
  std::array<char, 65536> text;
  iovec buffer{text.data(), text.size()};
  alignas(cmsghdr) char space[CMSG_SPACE(3 * sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &buffer;
  message.msg_iovlen = 1;
  message.msg_control = space;
  message.msg_controllen = sizeof space;
  ssize_t count;
  while ((count = recvmsg(control, &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
  }
  if (count <= 0) return std::nullopt;
  Request request{std::string(text.data(), static_cast<std::size_t>(count)), {}};
  for (cmsghdr* attached = CMSG_FIRSTHDR(&message); attached != nullptr;
       attached = CMSG_NXTHDR(&message, attached)) {
    if (attached->cmsg_level != SOL_SOCKET || attached->cmsg_type != SCM_RIGHTS) continue;
    const std::size_t number = (attached->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < number; ++i) {
      int descriptor;
      std::memcpy(&descriptor, CMSG_DATA(attached) + i * sizeof(int), sizeof(int));
      request.descriptors.emplace_back(descriptor);
    }
  }
  return request;
}

void write_record(int descriptor, StatusRecord record) {
  // Eight bytes into a pipe go whole or not at all.
  while (::write(descriptor, &record, sizeof record) < 0 && errno == EINTR) {
  }
}

// The children a launcher runs, each with its status pipe.
using Children = std::map<pid_t, Descriptor>;

// Forks the child of `request`; its status pipe joins `children`.
void launch(Request& request, int control, int signals, const sigset_t& unblocked,
            Children& children, void (*run_child)(std::string_view request)) {
  if (request.descriptors.size() < 2) return;  // not a request this side sent
  const pid_t child = fork();
  if (child < 0) return;  // the status pipe closes empty: the child never ran
  if (child == 0) {
    setpgid(0, 0);
    // A child whose launcher goes does not run on by itself.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    sigprocmask(SIG_SETMASK, &unblocked, nullptr);
    ::close(control);
    ::close(signals);
    children.clear();
    const bool captured = request.descriptors.size() > 2;
    if (captured) {
      dup2(request.descriptors[2].number(), STDOUT_FILENO);
      dup2(request.descriptors[2].number(), STDERR_FILENO);
    }
    dup2(request.descriptors[1].number(), kReportDescriptor);
    request.descriptors.clear();
    run_child(request.text);
    _exit(127);  // run_child ends the child
  }
  // Set on both sides, so that the group exists before either acts on it.
  setpgid(child, child);
  write_record(request.descriptors[0].number(), {StatusRecord::started, child});
  children.emplace(child, std::move(request.descriptors[0]));
}

// Reaps the children that ended, kills the rest of their groups, and tells
// their ends on their status pipes.
void reap(Children& children) {
  int status = 0;
  pid_t ended;
  while ((ended = waitpid(-1, &status, WNOHANG)) > 0) {
    const auto found = children.find(ended);
    if (found == children.end()) continue;
    kill(-ended, SIGKILL);
    write_record(found->second.number(), {StatusRecord::ended, status});
    children.erase(found);
  }
}

}  // namespace

IoResult<ProcessLauncher> ProcessLauncher::start(const std::string& program,
                                                 const std::vector<std::string>& arguments,
                                                 const std::vector<std::string>& environment) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
    return std::unexpected(IoError::from_os(errno));
  SUITE_TRY_ASSIGN(Descriptor ours, moved_up(ends[0]));
  SUITE_TRY_ASSIGN(const Descriptor theirs, moved_up(ends[1]));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, theirs.number(), kLauncherControlDescriptor);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::vector<char*> argv = pointers_to(arguments);
  std::vector<char*> envp = pointers_to(environment);
  pid_t launcher = -1;
  const int error =
      posix_spawn(&launcher, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return std::unexpected(IoError::from_os(error));
  return ProcessLauncher(ours.release(), launcher);
}

ProcessLauncher::ProcessLauncher(ProcessLauncher&& other) noexcept
    : control_(std::exchange(other.control_, -1)), launcher_(std::exchange(other.launcher_, -1)) {}

ProcessLauncher::~ProcessLauncher() {
  if (control_ < 0) return;
  ::close(control_);
  int status = 0;
  while (waitpid(launcher_, &status, 0) < 0 && errno == EINTR) {
  }
}

IoResult<ChildResult> ProcessLauncher::run(std::string_view request, bool capture_output,
                                           const std::optional<Duration>& time_limit) const {
  SUITE_TRY_ASSIGN(Pipe status, make_pipe());
  SUITE_TRY_ASSIGN(Pipe report, make_pipe());
  std::optional<Pipe> output;
  if (capture_output) {
    SUITE_TRY_ASSIGN(output, make_pipe());
  }
  std::vector<int> handed = {status.write.number(), report.write.number()};
  if (output) handed.push_back(output->write.number());
  const std::optional<MonotonicInstant> deadline = deadline_after(time_limit);
  SUITE_TRY(send_request(control_, request, handed));
  status.write.close();
  report.write.close();
  Descriptor no_output;
  Descriptor& output_read = output ? output->read : no_output;
  if (output) output->write.close();

  ChildResult result;
  std::string records;
  pid_t child = -1;
  std::optional<int> wait_status;
  bool killed = false;
  while (!wait_status && status.read.is_open()) {
    pollfd watched[3] = {{output_read.number(), POLLIN, 0},
                         {report.read.number(), POLLIN, 0},
                         {status.read.number(), POLLIN, 0}};
    const int timeout = killed ? -1 : milliseconds_until(deadline);
    if (poll(watched, 3, timeout) < 0 && errno != EINTR)
      return std::unexpected(IoError::from_os(errno));
    read_available(output_read, result.output);
    read_available(report.read, result.report);
    read_available(status.read, records);
    for (std::size_t at = 0; at + sizeof(StatusRecord) <= records.size();
         at += sizeof(StatusRecord)) {
      StatusRecord record;
      std::memcpy(&record, records.data() + at, sizeof record);
      if (record.kind == StatusRecord::started) child = record.value;
      if (record.kind == StatusRecord::ended) wait_status = record.value;
    }
    if (!killed && child > 0 && deadline && milliseconds_until(deadline) == 0) {
      kill(-child, SIGKILL);
      killed = true;
    }
  }
  // The launcher killed the rest of the group: the pipes hold all there is.
  read_available(output_read, result.output);
  read_available(report.read, result.report);
  if (!wait_status) {
    return std::unexpected(
        IoError::with_message(ErrorKind::BrokenPipe, "the launcher ended before the child"));
  }
  if (killed) {
    result.end = ChildResult::End::over_time_limit;
  } else if (WIFSIGNALED(*wait_status)) {
    result.end = ChildResult::End::killed_by_signal;
    result.code = WTERMSIG(*wait_status);
  } else {
    result.code = WEXITSTATUS(*wait_status);
  }
  return result;
}

void serve_launch_requests(int control, void (*run_child)(std::string_view request)) {
  // A launcher whose parent goes does not run on by itself.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Ended children are told by a descriptor, so that one poll waits for
  // both requests and ends.
  sigset_t child_signals;
  sigemptyset(&child_signals);
  sigaddset(&child_signals, SIGCHLD);
  sigset_t unblocked;
  sigprocmask(SIG_BLOCK, &child_signals, &unblocked);
  const int signals = signalfd(-1, &child_signals, SFD_CLOEXEC | SFD_NONBLOCK);

  Children children;
  bool connected = true;
  while (connected || !children.empty()) {
    pollfd watched[2] = {{connected ? control : -1, POLLIN, 0}, {signals, POLLIN, 0}};
    if (poll(watched, 2, -1) < 0 && errno != EINTR) break;
    if (watched[1].revents != 0) {
      signalfd_siginfo drained;
      while (::read(signals, &drained, sizeof drained) > 0) {
      }
      reap(children);
    }
    if (connected && watched[0].revents != 0) {
      std::optional<Request> request = receive_request(control);
      if (!request) {
        // The run is over: whatever still runs goes with it.
        connected = false;
        for (const auto& [child, status] : children) kill(-child, SIGKILL);
        continue;
      }
      launch(*request, control, signals, unblocked, children, run_child);
    }
  }
  _exit(0);
}

}  // namespace suite
