/*
 * Answers whether a tracer is attached by reading the first 4096 bytes of the process's own status
 * file and checking its TracerPid value; failing to open, read or find the field all answer false.
 */
#include "platform/debugger.hpp"

#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace suite {

bool debugger_attached() {
  const int status = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (status < 0) return false;
  char buffer[4096];
  const ssize_t count = read(status, buffer, sizeof buffer);
  close(status);
  if (count <= 0) return false;
  const std::string_view text(buffer, static_cast<std::size_t>(count));
  // The leading newline makes the match start at the beginning of a line.
  constexpr std::string_view kField = "\nTracerPid:";
  const std::size_t at = text.find(kField);
  if (at == std::string_view::npos) return false;
  const std::size_t value = text.find_first_not_of(" \t", at + kField.size());
  return value != std::string_view::npos && text[value] != '0';
}

}  // namespace suite
