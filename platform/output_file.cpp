#include "platform/output_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/write_all.hpp"

namespace suite {

IoResult<OutputFile> OutputFile::create(std::string_view path) {
  const std::string terminated(path);
  const int descriptor =
      open(terminated.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor < 0) return std::unexpected(IoError::from_os(errno));
  // Away from the low numbers, which belong to the cases' own opens.
  SUITE_TRY_ASSIGN(Descriptor file, make_private(descriptor));
  return OutputFile(std::move(file));
}

IoResult<> OutputFile::write(std::string_view text) {
  std::size_t written = 0;
  return write_all(descriptor_.number(), text, &::write, written);
}

}  // namespace suite
