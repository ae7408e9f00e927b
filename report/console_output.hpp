#pragma once
// Where every report writer writes: standard output, directly or through a
// colour terminal, or a file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/io_error.hpp"
#include "platform/output_file.hpp"
#include "platform/standard_output.hpp"
#include "terminal/color_terminal.hpp"

namespace suite {

// The output of one listing or run.
class ConsoleOutput {
 public:
  // Plain standard output, locked for each write.
  static ConsoleOutput plain();
  // Plain standard output, locked for the output's whole life, as a listing
  // holds it.
  static ConsoleOutput plain_locked();
  // Standard output through `terminal`, which locks it for each write.
  static ConsoleOutput terminal(ColorTerminal terminal);
  // `file`, written unbuffered: a report that a test runner collects.
  static ConsoleOutput file(OutputFile file);

  // Writes all of `text`.
  IoResult<> write(std::string_view text);
  // Writes out whatever is buffered.
  IoResult<> flush();
  // Writes all of `text` and writes out whatever is buffered.
  IoResult<> write_and_flush(std::string_view text);
  // Appends to `out` the sequence that selects the palette colour `colour`,
  // when the output is a colour terminal that has that colour.
  IoResult<> append_foreground_sequence(std::string& out, std::uint32_t colour);
  // Appends to `out` the sequence that resets the colour, when the output
  // is a colour terminal that has one.
  IoResult<> append_reset_sequence(std::string& out);

 private:
  // Plain output, holding the lock when it is held for the output's life.
  using Plain = std::optional<StreamLock>;
  using Target = std::variant<Plain, ColorTerminal, OutputFile>;

  explicit ConsoleOutput(Target target) : target_(std::move(target)) {}
  // The colour terminal, when the output goes through one.
  ColorTerminal* color_terminal() { return std::get_if<ColorTerminal>(&target_); }

  Target target_;
};

}  // namespace suite
