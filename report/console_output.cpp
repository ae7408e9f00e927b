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

// Plain standard output is tested first, with one comparison as when it had
// only the terminal beside it: starts that write a few lines should not pay
// for the rarer targets.
IoResult<> ConsoleOutput::write(std::string_view text) {
  if (std::holds_alternative<Plain>(target_)) return standard_output().write(text);
  if (ColorTerminal* terminal = color_terminal()) return terminal->write(text);
  return std::get_if<OutputFile>(&target_)->write(text);
}

IoResult<> ConsoleOutput::flush() {
  if (std::holds_alternative<Plain>(target_)) return standard_output().flush();
  if (ColorTerminal* terminal = color_terminal()) return terminal->flush();
  // A file is written unbuffered: nothing waits.
  return {};
}

IoResult<> ConsoleOutput::write_and_flush(std::string_view text) {
  if (std::holds_alternative<Plain>(target_)) return standard_output().write_and_flush(text);
  SUITE_TRY(write(text));
  return flush();
}

IoResult<> ConsoleOutput::append_foreground_sequence(std::string& out, std::uint32_t colour) {
  ColorTerminal* terminal = color_terminal();
  return terminal != nullptr ? terminal->append_foreground_sequence(out, colour) : IoResult<>();
}

IoResult<> ConsoleOutput::append_reset_sequence(std::string& out) {
  ColorTerminal* terminal = color_terminal();
  return terminal != nullptr ? terminal->append_reset_sequence(out) : IoResult<>();
}

}  // namespace suite
