#pragma once
// A file that a listing or run writes to: the log file, or the copy of a
// report that a test runner asks for.

#include <string_view>
#include <utility>

#include "platform/io_error.hpp"

namespace suite {

// An open file, written unbuffered and closed when the object goes away.
class OutputFile {
 public:
  // Creates the file at `path`, or empties an existing one (permission bits
  // 0666 before the umask).
  static IoResult<OutputFile> create(std::string_view path);

  OutputFile(OutputFile&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  OutputFile& operator=(OutputFile&&) = delete;
  ~OutputFile();

  // Writes all of `text`.
  IoResult<> write(std::string_view text);

 private:
  explicit OutputFile(int descriptor) : descriptor_(descriptor) {}

  int descriptor_;
};

}  // namespace suite
