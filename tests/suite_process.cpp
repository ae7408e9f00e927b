/*
 * Runs the executable under test, or another program, as a forked child whose standard output,
 * environment, working directory, wrapper and resource limit come from an Invocation, and reports
 * what it wrote and how it ended. run opens standard error as a pipe and standard output through
 * open_output, and builds argv and envp before fork. become_child then wires the descriptors and
 * calls execve, and collect reads both outputs and reaps the child with wait4. Elapsed times and
 * source positions in the output are normalised. Helpers find programs on PATH and pass text to
 * python3, and OrphanCollector makes the test process a subreaper so it can find and kill
 * descendants left behind.
 */
#include "tests/suite_process.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <pty.h>
#include <regex>
#include <stdexcept>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <suite/suite.hpp>

#include "test_support/gcc_positions.hpp"

namespace suite::testing {
namespace {

[[noreturn]] void fail(const char* what) {
  // errno is read when the message is built, so fail must be called right after the call that
  // failed.
  throw std::runtime_error(std::string(what) + ": " + std::to_string(errno));
}

// Reads both descriptors to their end, whichever has data first; `slowly`
// pauses after each read.
void drain(int out_descriptor, std::string& out, int err_descriptor, std::string& err,
           bool slowly) {
  // poll ignores a descriptor of -1, and open_count counts only real ones, so a missing output is
  // never waited for. Ten silent seconds make poll return 0, and fail throws.
  pollfd fds[2] = {{out_descriptor, POLLIN, 0}, {err_descriptor, POLLIN, 0}};
  std::string* targets[2] = {&out, &err};
  int open_count = (out_descriptor >= 0) + (err_descriptor >= 0);
  while (open_count > 0) {
    if (poll(fds, 2, 10'000) <= 0) fail("poll");
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t count = read(fds[i].fd, buffer, sizeof buffer);
      if (count > 0) {
        targets[i]->append(buffer, static_cast<std::size_t>(count));
        if (slowly) usleep(1000);
      } else if (count == 0 || errno == EIO) {  // a terminal's master says EIO at the end
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      } else if (errno != EINTR) {
        fail("read");
      }
    }
  }
}

// "NAME=value" for each variable of the child: `given`, where the
// sanitizers' settings of the test run come first and a setting that
// `given` makes of the same variable is added after theirs.
std::vector<std::string> child_environment(const Invocation& invocation) {
  // For example, ASAN_OPTIONS=a in the test process and "b" from the invocation give "a:b". An
  // invocation value alone gives ":b", which the colon stripping below turns into "b". A name set
  // by neither is left out.
  std::vector<std::string> texts;
  std::map<std::string, std::string> sanitizer_settings;
  for (const std::string name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
    const char* given = std::getenv(name.c_str());
    sanitizer_settings[name] = given != nullptr ? given : "";
  }
#ifdef __SANITIZE_ADDRESS__
  // The leak check at exit cannot run under a tracing wrapper such as
  // strace; a later setting overrides an earlier one.
  if (!invocation.wrapper.empty()) sanitizer_settings["ASAN_OPTIONS"] += ":detect_leaks=0";
#endif
  for (const auto& [name, value] : invocation.environment) {
    if (const auto setting = sanitizer_settings.find(name); setting != sanitizer_settings.end())
      setting->second += ":" + value;
    else
      texts.push_back(name + "=" + value);
  }
  // The sanitizer variables always come after the others, in name order, since they come from the
  // map.
  for (const auto& [name, value] : sanitizer_settings) {
    const std::size_t start = value.find_first_not_of(':');
    if (start != std::string::npos) texts.push_back(name + "=" + value.substr(start));
  }
  return texts;
}

}  // namespace

std::string executable_path() {
  // Set to test another build's executable, such as the released one.
  if (const char* path = std::getenv("SUITE_EXECUTABLE")) return path;
  return SUITE_EXECUTABLE;
}

namespace {

// The ends of the child's standard output: what the test reads (or -1)
// and what becomes the child's descriptor 1 (or -1 for none).
struct OutputEnds {
  int read = -1;
  int write = -1;
};

OutputEnds open_pipe_output(OutputTarget target) {
  int out_pipe[2];
  // Both ends are close-on-exec. The child keeps only what dup2 copies onto descriptor 1, because
  // the copy does not carry the flag.
  if (pipe2(out_pipe, O_CLOEXEC) != 0) fail("pipe");
  OutputEnds ends{out_pipe[0], out_pipe[1]};
  // The read end is closed at once, so the child's first write to descriptor 1 finds no reader.
  if (target == OutputTarget::broken_pipe) {
    close(ends.read);
    ends.read = -1;
  }
  if (target == OutputTarget::slow_nonblocking_pipe) {
    // A 4096-byte nonblocking pipe, together with drain's 1 ms pause after each read, makes the
    // child's writes meet a full pipe.
    fcntl(ends.write, F_SETPIPE_SZ, 4096);
    fcntl(ends.write, F_SETFL, O_NONBLOCK);
  }
  return ends;
}

OutputEnds open_output(const Invocation& invocation) {
  OutputEnds ends;
  switch (invocation.output) {
    case OutputTarget::pipe:
    case OutputTarget::broken_pipe:
    case OutputTarget::slow_nonblocking_pipe:
      return open_pipe_output(invocation.output);
    case OutputTarget::terminal: {
      termios raw{};
      // Raw mode turns off output processing and echo, so line feeds arrive unchanged, just as
      // they would through a pipe.
      cfmakeraw(&raw);
      if (openpty(&ends.read, &ends.write, nullptr, &raw, nullptr) != 0) fail("openpty");
      fcntl(ends.read, F_SETFD, FD_CLOEXEC);
      fcntl(ends.write, F_SETFD, FD_CLOEXEC);
      break;
    }
    case OutputTarget::full_device:
      ends.write = open("/dev/full", O_WRONLY | O_CLOEXEC);
      break;
    case OutputTarget::file:
      ends.write = open(invocation.output_path.c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      break;
    // Both ends stay at -1: the child runs with descriptor 1 closed, and only standard error is
    // read.
    case OutputTarget::closed:
      break;
  }
  return ends;
}

// A list of texts as execve takes it; the texts must outlive it.
std::vector<char*> null_terminated(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  // The pointers point into `texts`, which must not change size or be destroyed while they are in
  // use.
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the forked child: puts the descriptors, directory and limit in place
// and starts the program, or ends with 125 to 127.
[[noreturn]] void become_child(const Invocation& invocation, int out_write, int err_write,
                               const std::string& program, char* const* argv,
                               char* const* envp) {
  // Exit status 126 means chdir failed, 125 means setrlimit failed, and 127 means execve failed.
  if (!invocation.working_directory.empty() && chdir(invocation.working_directory.c_str()) != 0)
    _exit(126);
  // The spare descriptor that open returns is dropped by closefrom below.
  dup2(open("/dev/null", O_RDONLY), 0);
  if (out_write >= 0)
    dup2(out_write, 1);
  else
    close(1);
  if (invocation.output == OutputTarget::terminal) {
    // A new session, then TIOCSCTTY on descriptor 1, makes the pseudo-terminal the child's
    // controlling terminal.
    setsid();
    ioctl(1, TIOCSCTTY, 0);
  }
  dup2(err_write, 2);
  // Whatever the test process inherited stays out of the child.
  closefrom(3);
  if (invocation.limit) {
    // The soft and hard limits are equal, so the child cannot raise the limit again.
    const rlimit limit{invocation.limit->bytes, invocation.limit->bytes};
    if (setrlimit(invocation.limit->resource, &limit) != 0) _exit(125);
  }
  execve(program.c_str(), argv, envp);
  _exit(127);
}

// Reads what `child` writes to its end and waits for its end.
Outcome collect(const Invocation& invocation, pid_t child, int out_read, int err_read) {
  Outcome outcome;
  try {
    drain(out_read, outcome.out, err_read, outcome.err,
          invocation.output == OutputTarget::slow_nonblocking_pipe);
  } catch (...) {
    // A child that stopped writing without ending is not left behind.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    throw;
  }
  int status = 0;
  rusage usage{};
  // Retried on EINTR. wait4 also fills the usage figures that peak_resident_kib is taken from.
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) fail("wait4");
  }
  // A child killed by a signal has exit status -1; one that exited normally has signal 0.
  outcome.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  outcome.peak_resident_kib = usage.ru_maxrss;
  outcome.out = with_gcc_positions(with_zero_elapsed_time(std::move(outcome.out)));
  outcome.err = with_gcc_positions(std::move(outcome.err));
  return outcome;
}

}  // namespace

Outcome run(const Invocation& invocation) {
  int err_pipe[2];
  if (pipe2(err_pipe, O_CLOEXEC) != 0) fail("pipe");
  const OutputEnds output = open_output(invocation);

  // With a wrapper, argv is the wrapper's words, then the program name, then the arguments. execve
  // runs wrapper.front() as a path, with no PATH search.
  std::vector<std::string> argv_texts = invocation.wrapper;
  const std::string executable =
      invocation.executable.empty() ? executable_path() : invocation.executable;
  argv_texts.push_back(invocation.program_name.empty() ? executable : invocation.program_name);
  argv_texts.insert(argv_texts.end(), invocation.arguments.begin(), invocation.arguments.end());
  std::vector<std::string> environment_texts = child_environment(invocation);
  // Built in the parent before fork, so the child only passes them on to execve.
  const std::vector<char*> argv = null_terminated(argv_texts);
  const std::vector<char*> envp = null_terminated(environment_texts);
  const std::string program = invocation.wrapper.empty() ? executable : invocation.wrapper.front();

  const pid_t child = fork();
  if (child < 0) fail("fork");
  if (child == 0)
    become_child(invocation, output.write, err_pipe[1], program, argv.data(), envp.data());
  // The parent closes its write ends, so drain reaches end of file once the child and whatever it
  // passed them to have closed theirs.
  if (output.write >= 0) close(output.write);
  close(err_pipe[1]);
  // while_running runs before any output is read, so a child that fills its pipe waits until
  // collect starts reading.
  if (invocation.while_running) invocation.while_running(child);
  return collect(invocation, child, output.read, err_pipe[0]);
}

std::string required_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view directories = path != nullptr ? path : "";
  // `<=` lets a trailing colon yield a final empty entry, and an empty entry means the current
  // directory. For example, PATH "/bin:" tries "/bin/name" and then "./name"; with PATH unset,
  // only "./name" is tried.
  for (std::size_t start = 0; start <= directories.size();) {
    const std::size_t end = std::min(directories.find(':', start), directories.size());
    const std::string_view directory = directories.substr(start, end - start);
    const std::string candidate = std::string(directory.empty() ? "." : directory) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  suite::fatal(name, " is not installed, and this case runs it");
}

bool python_accepts(const std::string& script, const std::string& text) {
  // The script is placed inside single quotes for the shell.
  FILE* python = popen(("python3 -c '" + script + "'").c_str(), "w");
  if (python == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), python) == text.size();
  // True only when python3 exits with 0 and every byte of the text was written to it.
  return pclose(python) == 0 && written;
}

std::optional<std::string> python_output(const std::string& script, const std::string& input) {
  char directory_template[] = "/tmp/suite-python-XXXXXX";
  if (mkdtemp(directory_template) == nullptr) return std::nullopt;
  const std::string directory = directory_template;
  std::ofstream(directory + "/script.py") << script;
  std::ofstream(directory + "/input", std::ios::binary) << input;
  FILE* python =
      popen(("python3 " + directory + "/script.py < " + directory + "/input").c_str(), "r");
  std::string output;
  char buffer[4096];
  std::size_t count;
  while (python != nullptr && (count = std::fread(buffer, 1, sizeof buffer, python)) > 0)
    output.append(buffer, count);
  const bool succeeded = python != nullptr && pclose(python) == 0;
  // The files and the directory are removed whether python3 succeeded or not.
  std::remove((directory + "/script.py").c_str());
  std::remove((directory + "/input").c_str());
  rmdir(directory.c_str());
  if (!succeeded) return std::nullopt;
  return output;
}

namespace {

// The children of every thread of the test process, as the kernel lists
// them.
std::vector<pid_t> children_of_this_process() {
  std::vector<pid_t> children;
  // The kernel lists children per thread, so each thread's list is read and all of them are
  // combined.
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return children;
  while (const dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    std::ifstream list(std::string("/proc/self/task/") + task->d_name + "/children");
    for (pid_t child; list >> child;) children.push_back(child);
  }
  closedir(tasks);
  return children;
}

// "{pid} {command line}", the arguments separated by spaces.
std::string described(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
  // The arguments in cmdline are separated by NUL bytes, so the result ends with a space after the
  // last argument.
  std::string command_line((std::istreambuf_iterator<char>(file)), {});
  std::replace(command_line.begin(), command_line.end(), '\0', ' ');
  return std::to_string(pid) + " " + command_line;
}

}  // namespace

OrphanCollector::OrphanCollector() {
  // The previous subreaper state is saved so the destructor can restore it. After this call,
  // orphaned descendants are reparented to this process and appear in the children lists.
  if (prctl(PR_GET_CHILD_SUBREAPER, &was_subreaper_) != 0) fail("prctl");
  if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) fail("prctl");
}

OrphanCollector::~OrphanCollector() {
  // Repeats until no child is left, since killing one child can reparent its own children here.
  for (std::vector<pid_t> left; !(left = children_of_this_process()).empty();) {
    for (const pid_t child : left) kill(child, SIGKILL);
    for (const pid_t child : left) waitpid(child, nullptr, 0);
  }
  prctl(PR_SET_CHILD_SUBREAPER, static_cast<unsigned long>(was_subreaper_));
}

std::vector<std::string> OrphanCollector::survivors() const {
  std::vector<pid_t> children;
  // Up to 100 rounds, 10 ms apart: reap whatever has exited without blocking, then look for
  // children that remain.
  for (int attempt = 0; attempt < 100; ++attempt) {
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    children = children_of_this_process();
    if (children.empty()) return {};
    usleep(10'000);
  }
  std::vector<std::string> descriptions;
  for (const pid_t child : children) descriptions.push_back(described(child));
  return descriptions;
}

// Any error other than ESRCH, such as EPERM, still counts as an existing process.
bool process_exists(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

std::string with_zero_elapsed_time(std::string text) {
  // Only times in the form digits, a point and exactly two digits, followed by "s", are replaced.
  static const std::regex elapsed(R"(finished in [0-9]+\.[0-9][0-9]s)");
  return std::regex_replace(text, elapsed, "finished in 0.00s");
}

}  // namespace suite::testing
