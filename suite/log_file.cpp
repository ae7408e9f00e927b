/*
 * Opens a log file and writes it one line at a time.
 */
#include "suite/log_file.hpp"

namespace suite {

IoResult<LogFile> LogFile::create(std::string_view path) {
  auto file = OutputFile::create(path);
  if (!file) return std::unexpected(std::move(file).error());
  return LogFile(std::move(*file));
}

IoResult<> LogFile::write_line(std::string_view text) {
  // Reusing line_ lets later lines fit in the capacity it already has.
  line_ = text;
  line_ += '\n';
  return file_.write(line_);
}

}  // namespace suite
