#include "report/console_output.hpp"

namespace suite {

ConsoleOutput ConsoleOutput::plain() { return ConsoleOutput(Plain()); }

ConsoleOutput ConsoleOutput::plain_locked() {
  return ConsoleOutput(Plain(standard_output().lock()));
}

ConsoleOutput ConsoleOutput::terminal(ColorTerminal terminal) {
  return ConsoleOutput(std::move(terminal));
}

IoResult<> ConsoleOutput::write(std::string_view text) {
  if (ColorTerminal* terminal = color_terminal()) return terminal->write(text);
  return standard_output().write(text);
}

IoResult<> ConsoleOutput::flush() {
  if (ColorTerminal* terminal = color_terminal()) return terminal->flush();
  return standard_output().flush();
}

}  // namespace suite
