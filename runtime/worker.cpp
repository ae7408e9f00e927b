#include "runtime/worker.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/descriptor.hpp"
#include "platform/process_tree.hpp"
#include "platform/write_all.hpp"
#include "runtime/case_execution.hpp"
#include "runtime/coverage.hpp"

namespace suite {
namespace {

// The worker's end of a pipe to the run. A case may close it (closing every
// descriptor above 2 is common before an exec) or put a file of its own at
// its number; the end is checked before each use and, when it is gone,
// opened again from the run's own end.
class PipeEnd {
 public:
  PipeEnd(int descriptor, pid_t run, int run_descriptor, int mode)
      : descriptor_(descriptor), run_(run), run_descriptor_(run_descriptor), mode_(mode) {
    struct stat status{};
    fstat(descriptor, &status);
    device_ = status.st_dev;
    inode_ = status.st_ino;
  }

  // The descriptor as it was last found, without checking it again.
  int last_found() const { return descriptor_; }

  // The descriptor, or -1 when the pipe cannot be had any more.
  int get() {
    struct stat status{};
    if (fstat(descriptor_, &status) == 0 && status.st_dev == device_ && status.st_ino == inode_)
      return descriptor_;
    const std::string path =
        "/proc/" + std::to_string(run_) + "/fd/" + std::to_string(run_descriptor_);
    const int reopened = open(path.c_str(), mode_ | O_CLOEXEC | O_NONBLOCK);
    if (reopened < 0) return -1;
    IoResult<Descriptor> moved = make_private(reopened);
    if (!moved) return -1;
    descriptor_ = moved->release();
    fcntl(descriptor_, F_SETFL, fcntl(descriptor_, F_GETFL) & ~O_NONBLOCK);
    return descriptor_;
  }

 private:
  int descriptor_;
  pid_t run_;
  int run_descriptor_;
  int mode_;
  dev_t device_;
  ino_t inode_;
};

class Worker final : public CaseHost {
 public:
  Worker(std::span<const TestCase> cases, const WorkerSetup& setup)
      : cases_(cases), setup_(setup),
        commands_(setup.commands, setup.run, setup.run_commands, O_RDONLY),
        channel_(setup.channel, setup.run, setup.run_channel, O_WRONLY) {}

  [[noreturn]] void serve();

  int report_descriptor() override { return setup_.capture ? channel_.get() : error_.number(); }
  void failure_recorded(const RunningCase&, std::string_view message) override {
    send(FrameKind::failure, message);
  }
  [[noreturn]] void end_after_failure(RunningCase& running, std::string_view message,
                                      const SourcePosition& where) override;
  void late_failure(std::string_view text) override { send(FrameKind::late_failure, text); }

 private:
  std::optional<std::size_t> next_position();
  // Reads the positions that the run handed out on `descriptor`, waiting
  // for some; false at the end of the commands.
  bool receive_positions(int descriptor);
  // Whether the run has said that nothing more comes, without waiting for
  // it to say anything; positions that came meanwhile are kept.
  bool commands_at_end();
  void run(const TestCase& test_case);
  void direct_output();
  void send(FrameKind kind, std::string_view payload);
  // Tells the run that the case has ended, once per case.
  void send_finished(const CaseEnd& end);
  // Writes a frame on `descriptor`; the caller holds `frames_`.
  void write_frame(int descriptor, FrameKind kind, std::string_view payload);
  // Whether descriptors 1 and 2 still go where the worker put them.
  bool output_still_in_place() const;
  [[noreturn]] void leave();

  const std::span<const TestCase> cases_;
  const WorkerSetup setup_;
  PipeEnd commands_;
  PipeEnd channel_;
  Descriptor output_;  // the original descriptors 1 and 2, without capture
  Descriptor error_;
  const pid_t pid_ = getpid();
  // Descriptors 1 and 2 go where the next case's output belongs.
  bool output_in_place_ = false;
  // The flags of the channel's open file, once it is marked (serve()).
  std::optional<int> channel_flags_;
  std::deque<std::size_t> positions_;  // handed out, not yet run
  std::mutex frames_;                  // one frame at a time
  bool finished_sent_ = false;         // for the case that runs
};

void Worker::serve() {
  restart_coverage_counts();
  if (!setup_.capture) {
    output_ = make_private(dup(STDOUT_FILENO)).value_or(Descriptor());
    error_ = make_private(dup(STDERR_FILENO)).value_or(Descriptor());
  }
  // Lines go out as they are written, as on a terminal, so that a crash
  // loses none that were complete.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  // Marks the channel's open file with a flag that a pipe ignores and that
  // the files of cases hardly ever carry, so that one cheap look tells
  // whether descriptors 1 and 2 still refer to it.
  const int channel = channel_.last_found();
  if (setup_.capture && fcntl(channel, F_SETFL, fcntl(channel, F_GETFL) | O_NOATIME) == 0)
    channel_flags_ = fcntl(channel, F_GETFL);
  while (const std::optional<std::size_t> position = next_position()) {
    if (*position < cases_.size()) run(cases_[*position]);
  }
  leave();
}

std::optional<std::size_t> Worker::next_position() {
  while (positions_.empty()) {
    const int descriptor = commands_.get();
    if (descriptor < 0 || !receive_positions(descriptor)) return std::nullopt;
  }
  const std::size_t position = positions_.front();
  positions_.pop_front();
  return position;
}

bool Worker::receive_positions(int descriptor) {
  std::uint32_t received[1024];
  ssize_t count;
  while ((count = read(descriptor, received, sizeof received)) < 0 && errno == EINTR) {
  }
  if (count <= 0) return false;  // the run has nothing more
  for (std::size_t i = 0; i < static_cast<std::size_t>(count) / sizeof *received; ++i)
    positions_.push_back(received[i]);
  return true;
}

void Worker::run(const TestCase& test_case) {
  if (!output_in_place_) direct_output();
  const auto running = std::make_shared<RunningCase>(test_case, *this);
  {
    const std::lock_guard held(frames_);
    finished_sent_ = false;
  }
  set_thread_case(running);
  set_process_case(running);
  CaseEnd end = run_case_body(*running, setup_.bench_time_limit);
  // What the case wrote comes before the end of the case.
  flush_standard_streams();
  running->end();
  set_process_case(nullptr);
  set_thread_case(nullptr);
  output_in_place_ = output_still_in_place();
  if (positions_.empty() && commands_at_end()) {
    // The last case: the worker settles what is left before it says so,
    // so that the run need not wait for its end.
    save_coverage_counts();
    end.worker_ends = true;
    end.nothing_left = !has_children();
    send_finished(end);
    _exit(0);
  }
  send_finished(end);
}

bool Worker::commands_at_end() {
  const int descriptor = commands_.get();
  pollfd ready{descriptor, POLLIN, 0};
  if (descriptor < 0 || poll(&ready, 1, 0) != 1) return false;
  return !receive_positions(descriptor);
}

bool Worker::output_still_in_place() const {
  if (!setup_.capture) {
    return same_open_file(pid_, STDOUT_FILENO, output_.number()) &&
           same_open_file(pid_, STDERR_FILENO, error_.number());
  }
  if (!channel_flags_) {
    const int channel = channel_.last_found();
    return same_open_file(pid_, STDOUT_FILENO, channel) &&
           same_open_file(pid_, STDERR_FILENO, channel);
  }
  return fcntl(STDOUT_FILENO, F_GETFL) == *channel_flags_ &&
         fcntl(STDERR_FILENO, F_GETFL) == *channel_flags_;
}

void Worker::direct_output() {
  // Whatever the last case did to descriptors 1 and 2, they go where this
  // case's output belongs.
  const int output = setup_.capture ? channel_.get() : output_.number();
  const int error = setup_.capture ? output : error_.number();
  dup2(output, STDOUT_FILENO);
  dup2(error, STDERR_FILENO);
}

void Worker::end_after_failure(RunningCase& running, std::string_view message,
                               const SourcePosition& where) {
  // Nothing can unwind to the runner, so the worker ends after the report,
  // and the run starts another for the cases left.
  running.report_failure(message, where);
  flush_standard_streams();
  send_finished(CaseEnd{.exec_time = running.elapsed(), .worker_ends = true});
  leave();
}

void Worker::send(FrameKind kind, std::string_view payload) {
  const std::lock_guard held(frames_);
  write_frame(channel_.get(), kind, payload);
}

void Worker::send_finished(const CaseEnd& end) {
  const std::lock_guard held(frames_);
  if (std::exchange(finished_sent_, true)) return;
  // Descriptors 1 and 2 found in place after the case are the channel
  // itself when output is captured: the end of the case goes through them.
  const int channel = setup_.capture && output_in_place_ ? STDOUT_FILENO : channel_.get();
  write_frame(channel, FrameKind::finished, encode_case_end(end));
}

void Worker::write_frame(int descriptor, FrameKind kind, std::string_view payload) {
  for_each_chunk(setup_.marker, kind, payload, [&](std::string_view chunk) {
    std::size_t written = 0;
    // A run that went away leaves nobody to tell; the worker ends with it.
    (void)write_all(descriptor, chunk, &::write, written);
  });
}

void Worker::leave() {
  flush_standard_streams();
  save_coverage_counts();
  _exit(0);
}

}  // namespace

void serve_as_worker(std::span<const TestCase> cases, const WorkerSetup& setup) {
  // Lives as long as the process, which threads of cases may outlast the
  // loop in.
  static Worker* const worker = new Worker(cases, setup);
  worker->serve();
}

}  // namespace suite
