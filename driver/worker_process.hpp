#pragma once
// A worker process: forked from the run's process, in a process group of
// its own, and the run's ends of the pipes it talks through.

#include <csignal>
#include <cstdint>
#include <optional>
#include <span>
#include <sys/types.h>
#include <vector>

#include "driver/case_support.hpp"
#include "platform/descriptor.hpp"
#include "platform/io_error.hpp"

namespace suite {

// What signals did in the run's process before it supervised workers: the
// mask, and the action of SIGCHLD, which a worker gets back.
struct SignalState {
  sigset_t mask;
  struct sigaction child_action;
};

class WorkerProcess {
 public:
  // Forks a worker that serves `cases` through `support`, set up as `setup`
  // says apart from its pipes. The worker first closes `others`, the run's
  // descriptors that it must not hold (those of the other workers), and
  // gets back the signals of a plain program (`plain`, and the default
  // action of what the run ignores) and its new-handler; it dies with the
  // run.
  static IoResult<WorkerProcess> start(std::span<const TestCase> cases,
                                       const detail::CaseSupport& support, WorkerSetup setup,
                                       std::span<const int> others, const SignalState& plain);

  pid_t pid() const { return pid_; }
  // The run's end of the channel; reads do not block.
  int channel() const { return channel_.number(); }
  // The run's descriptors of this worker.
  std::vector<int> descriptors() const;

  // Hands the worker the cases at `positions` to run, in order. A worker
  // that has ended takes nothing, which its end tells.
  void send(std::span<const std::uint32_t> positions) const;
  // Nothing more comes: the worker ends once its cases are done.
  void close_commands() { commands_.close(); }
  // Kills the worker and the rest of its process group.
  void kill() const;
  // The wait status of the worker once it has ended, which reaps it;
  // nothing while it runs.
  std::optional<int> ended();
  // Waits for the worker to end and gives its wait status.
  int reap();

 private:
  WorkerProcess(pid_t pid, Pipe commands, Pipe channel)
      : pid_(pid), commands_(std::move(commands.write)),
        commands_reader_(std::move(commands.read)), channel_(std::move(channel.read)),
        channel_writer_(std::move(channel.write)) {}

  pid_t pid_;
  std::optional<int> status_;  // once reaped
  Descriptor commands_;  // write end
  // Held so that the cases handed to a worker whose case closed its end
  // of the pipe (closing every descriptor above 2) wait in the pipe until
  // the worker opens it again, from this end, instead of being lost to a
  // write that finds no reader.
  Descriptor commands_reader_;
  Descriptor channel_;   // read end
  // Held so that the channel never reads as ended, whatever the worker
  // does with its descriptors (an exec, closing them all), and so that the
  // worker can open it again.
  Descriptor channel_writer_;
};

}  // namespace suite
