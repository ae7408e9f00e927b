/*
 * Writes the lines of --logfile, passing each to the file as one write of the text and its line
 * end, built in a reused buffer.
 */
#include "driver/log_file.hpp"

namespace suite {

IoResult<LogFile> LogFile::create(std::string_view path) {
  SUITE_TRY_ASSIGN(OutputFile file, OutputFile::create(path));
  return LogFile(std::move(file));
}

IoResult<> LogFile::write_line(std::string_view text) {
  line_ = text;
  line_ += '\n';
  return file_.write(line_);
}

}  // namespace suite
