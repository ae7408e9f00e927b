#pragma once
// The log file of --logfile.

#include <string>
#include <string_view>
#include <utility>

#include "platform/io_error.hpp"
#include "platform/output_file.hpp"

namespace suite {

// The open log file of one listing or run, closed when it goes away.
class LogFile {
 public:
  // Creates the file at `path`, or empties an existing one (permission bits
  // 0666 before the umask).
  static IoResult<LogFile> create(std::string_view path);

  // Appends one line, `text` and a line end.
  IoResult<> write_line(std::string_view text);

 private:
  explicit LogFile(OutputFile file) : file_(std::move(file)) {}

  OutputFile file_;
  std::string line_;  // reused for every line
};

}  // namespace suite
