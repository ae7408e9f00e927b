#pragma once
// A worker process: forked from the run's process, in a process group of
// its own, and the run's ends of the pipes it talks through.

#include <cstdint>
#include <span>
#include <sys/types.h>
#include <vector>

#include "driver/case_support.hpp"
#include "platform/descriptor.hpp"
#include "platform/io_error.hpp"

namespace suite {

class WorkerProcess {
 public:
  // Forks a worker that serves `cases` through `support`, set up as `setup`
  // says apart from its pipes. The worker first closes `others`, the run's
  // descriptors that it must not hold (those of the other workers), and
  // gets back the signal dispositions, mask and new-handler of a plain
  // program; it dies with the run.
  static IoResult<WorkerProcess> start(std::span<const TestCase> cases,
                                       const detail::CaseSupport& support, WorkerSetup setup,
                                       std::span<const int> others);

  pid_t pid() const { return pid_; }
  // Readable once the process has ended.
  int exit_descriptor() const { return exit_.number(); }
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
  // Waits for the ended worker and gives its wait status.
  int reap();

 private:
  WorkerProcess(pid_t pid, Descriptor exit, Pipe commands, Pipe channel)
      : pid_(pid), exit_(std::move(exit)), commands_(std::move(commands.write)),
        commands_reader_(std::move(commands.read)), channel_(std::move(channel.read)),
        channel_writer_(std::move(channel.write)) {}

  pid_t pid_;
  Descriptor exit_;      // a pidfd
  Descriptor commands_;  // write end
  // Held so that the cases handed to a worker whose case closed its end
  // of the pipe (closing every descriptor above 2) wait in the pipe until
  // the worker opens it again, instead of being lost to a write that finds
  // no reader.
  Descriptor commands_reader_;
  Descriptor channel_;   // read end
  // Held so that the channel never reads as ended, whatever the worker
  // does with its descriptors (an exec, closing them all), and so that the
  // worker can open it again.
  Descriptor channel_writer_;
};

}  // namespace suite
