/*
 * Closes owned descriptors and moves new ones to high, close-on-exec numbers. make_private_pipe
 * builds on make_private, and each step hands its descriptor to a Descriptor at once, so an early
 * error return closes whatever was already opened.
 */
#include "platform/descriptor.hpp"

#include <cerrno>
#include <fcntl.h>
#include <linux/kcmp.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace suite {

void Descriptor::close() {
  if (number_ >= 0) ::close(std::exchange(number_, -1));
}

IoResult<Descriptor> make_private(int descriptor) {
  // Owning the original means it is closed on every return, success or failure, once the duplicate
  // has been tried.
  const Descriptor original(descriptor);
  int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, kPrivateDescriptorFloor);
  // A descriptor limit at or below the floor leaves only the low numbers.
  if (moved < 0 && errno == EINVAL) moved = fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
  if (moved < 0) return std::unexpected(IoError::from_os(errno));
  return Descriptor(moved);
}

bool same_open_file(pid_t process, int first, int second) {
  return syscall(SYS_kcmp, process, process, KCMP_FILE, first, second) == 0;
}

IoResult<Pipe> make_private_pipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(IoError::from_os(errno));
  Descriptor write_end(ends[1]);
  SUITE_TRY_ASSIGN(Descriptor read, make_private(ends[0]));
  SUITE_TRY_ASSIGN(Descriptor write, make_private(write_end.release()));
  return Pipe{std::move(read), std::move(write)};
}

}  // namespace suite
