#pragma once
// A file that a listing or run writes to: the log file, or the copy of a
// report that a test runner asks for.

#include <string_view>
#include <utility>

#include "platform/descriptor.hpp"
#include "platform/io_error.hpp"

namespace suite {

// An open file, written unbuffered and closed when the object goes away (a
// failed close loses nothing: the file holds what was written). Its
// descriptor is a private one.
class OutputFile {
 public:
  // Creates the file at `path`, or empties an existing one (permission bits
  // 0666 before the umask).
  static IoResult<OutputFile> create(std::string_view path);

  // Writes all of `text`.
  IoResult<> write(std::string_view text);

 private:
  explicit OutputFile(Descriptor descriptor) : descriptor_(std::move(descriptor)) {}

  Descriptor descriptor_;
};

}  // namespace suite
