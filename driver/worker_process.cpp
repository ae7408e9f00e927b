#include "driver/worker_process.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <new>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/resource_exhaustion.hpp"
#include "platform/standard_output.hpp"
#include "platform/write_all.hpp"

namespace suite {
namespace {

constexpr int kChannelBytes = 1 << 20;

// What a forked worker does before it serves: a process group of its own,
// death with the run, and the state of a plain program for what cases do
// and start.
void become_worker(pid_t run, std::span<const int> others, const Pipe& commands,
                   const Pipe& channel, const SignalState& plain) {
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != run) _exit(1);  // the run ended before the line above
  for (const int signal_number : kSignalsIgnoredForWrites) std::signal(signal_number, SIG_DFL);
  sigaction(SIGCHLD, &plain.child_action, nullptr);
  sigprocmask(SIG_SETMASK, &plain.mask, nullptr);
  std::set_new_handler(nullptr);
  // The run's report is the run's to write.
  standard_output().drop_buffered();
  for (const int descriptor : others) close(descriptor);
  close(commands.write.number());
  close(channel.read.number());
}

}  // namespace

IoResult<WorkerProcess> WorkerProcess::start(std::span<const TestCase> cases,
                                             const detail::CaseSupport& support,
                                             WorkerSetup setup, std::span<const int> others,
                                             const SignalState& plain) {
  SUITE_TRY_ASSIGN(Pipe commands, make_private_pipe());
  SUITE_TRY_ASSIGN(Pipe channel, make_private_pipe());
  const pid_t run = getpid();
  // Forked through the cases' own files where they say how, so that a build
  // for coverage gives the worker counts of its own.
  const detail::CaseDefinition& definition = *cases.front().definition;
  const pid_t pid = definition.fork != nullptr ? definition.fork() : fork();
  if (pid < 0) return std::unexpected(IoError::from_os(errno));
  if (pid == 0) {
    become_worker(run, others, commands, channel, plain);
    setup.commands = commands.read.number();
    setup.channel = channel.write.number();
    setup.run = run;
    // Ends that the run holds while the worker lives: the run closes its
    // write end of the commands early, and its number may then go to a
    // pipe of another worker.
    setup.run_commands = commands.read.number();
    setup.run_channel = channel.write.number();
    support.serve_as_worker(cases, setup);
    _exit(1);  // serve_as_worker ends the process
  }
  // Set on both sides, so that the group exists before either acts on it.
  setpgid(pid, pid);
  fcntl(channel.read.number(), F_SETFL, O_NONBLOCK);
  // Room for the ends of many short cases while the run reads in batches;
  // a smaller pipe only makes the worker wait sooner.
  fcntl(channel.read.number(), F_SETPIPE_SZ, kChannelBytes);
  return WorkerProcess(pid, std::move(commands), std::move(channel));
}

std::vector<int> WorkerProcess::descriptors() const {
  return {commands_.number(), commands_reader_.number(), channel_.number(),
          channel_writer_.number()};
}

void WorkerProcess::send(std::span<const std::uint32_t> positions) const {
  std::size_t written = 0;
  // A worker that has ended never reads what is written; its end is what
  // counts.
  (void)write_all(commands_.number(),
                  {reinterpret_cast<const char*>(positions.data()), positions.size_bytes()},
                  &::write, written);
}

void WorkerProcess::kill() const { ::kill(-pid_, SIGKILL); }

std::optional<int> WorkerProcess::ended() {
  int status = 0;
  if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
  return status_;
}

int WorkerProcess::reap() {
  int status = 0;
  while (!status_) {
    const pid_t reaped = waitpid(pid_, &status, 0);
    if (reaped == pid_ || (reaped < 0 && errno != EINTR)) status_ = status;
  }
  return *status_;
}

}  // namespace suite
