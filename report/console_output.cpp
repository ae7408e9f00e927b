#include "report/console_output.hpp"

namespace suite {

ConsoleOutput ConsoleOutput::plain() { return ConsoleOutput(Plain()); }

ConsoleOutput ConsoleOutput::plain_locked() {
  return ConsoleOutput(Plain(standard_output().lock()));
}

ConsoleOutput ConsoleOutput::terminal(ColorTerminal terminal) {
  return ConsoleOutput(std::move(terminal));
}

ConsoleOutput ConsoleOutput::file(OutputFile file) { return ConsoleOutput(std::move(file)); }

IoResult<> ConsoleOutput::write(std::string_view text) {
  if (ColorTerminal* terminal = color_terminal()) return terminal->write(text);
  if (OutputFile* file = std::get_if<OutputFile>(&target_)) return file->write(text);
  return standard_output().write(text);
}

IoResult<> ConsoleOutput::flush() {
  if (ColorTerminal* terminal = color_terminal()) return terminal->flush();
  // A file is written unbuffered: nothing waits.
  if (std::holds_alternative<OutputFile>(target_)) return {};
  return standard_output().flush();
}

}  // namespace suite
