#include "platform/write_all.hpp"

#include <cerrno>
#include <poll.h>

namespace suite {
namespace {

bool wait_until_writable(int descriptor) {
  pollfd watched{descriptor, POLLOUT, 0};
  int ready;
  while ((ready = poll(&watched, 1, -1)) < 0 && errno == EINTR) {
  }
  return ready > 0;
}

}  // namespace

IoResult<> write_all(int descriptor, std::string_view bytes, WriteCall call,
                     std::size_t& written) {
  written = 0;
  while (written < bytes.size()) {
    const ssize_t result =
        call(descriptor, bytes.data() + written, bytes.size() - written);
    if (result < 0) {
      if (errno == EINTR) continue;
      // A descriptor that is non-blocking, as a terminal or pipe that
      // another program shares may be, takes the rest once it has room.
      if (errno == EAGAIN && wait_until_writable(descriptor)) continue;
      return std::unexpected(IoError::from_os(errno));
    }
    if (result == 0) return std::unexpected(write_zero_error());
    written += static_cast<std::size_t>(result);
  }
  return {};
}

}  // namespace suite
