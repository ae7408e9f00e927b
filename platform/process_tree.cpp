#include "platform/process_tree.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace suite {
namespace {

// The whole content of the file at `path`, or nothing.
std::string read_small_file(const std::string& path) {
  std::string text;
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return text;
  char buffer[4096];
  ssize_t count;
  while ((count = read(descriptor, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(count));
  close(descriptor);
  return text;
}

// The children of every thread of this process, as the kernel lists them.
std::vector<pid_t> children_of_this_process() {
  std::vector<pid_t> children;
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return children;
  while (const dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    const std::string list =
        read_small_file(std::string("/proc/self/task/") + task->d_name + "/children");
    const char* at = list.data();
    const char* const end = at + list.size();
    while (at < end) {
      pid_t child = 0;
      const std::from_chars_result parsed = std::from_chars(at, end, child);
      if (parsed.ec == std::errc()) children.push_back(child);
      at = parsed.ptr + 1;
    }
  }
  closedir(tasks);
  return children;
}

}  // namespace

bool has_children() {
  // Looks at every child, of any thread, without waiting and without
  // taking an ended one's status away: only a process without children
  // hears that it has none.
  siginfo_t child{};
  return waitid(P_ALL, 0, &child, WEXITED | WNOHANG | WNOWAIT) == 0 || errno != ECHILD;
}

void adopt_orphaned_descendants() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

void kill_adopted_children(std::span<const pid_t> keep) {
  for (;;) {
    std::vector<pid_t> children = children_of_this_process();
    std::erase_if(children, [&](pid_t child) { return std::ranges::find(keep, child) != keep.end(); });
    if (children.empty()) return;
    for (const pid_t child : children) kill(child, SIGKILL);
    // Their children become this process's on their end: the next round
    // finds them.
    for (const pid_t child : children) {
      while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
}

}  // namespace suite
