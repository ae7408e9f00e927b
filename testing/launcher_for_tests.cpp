// A launcher whose children run their request as a shell command, for the
// tests of the process launcher.

#include <string>
#include <unistd.h>

#include "platform/process_launcher.hpp"

namespace {

void run_as_shell_command(std::string_view request) {
  const std::string command(request);
  execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

}  // namespace

int main() { suite::serve_launch_requests(suite::kLauncherControlDescriptor, run_as_shell_command); }
