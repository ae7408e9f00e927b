#pragma once
// Where a report writer writes: standard output, directly or through a
// colour terminal, or a file that a test runner collects.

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

// The output of one report of a listing or run: the console's, or the copy
// that a test runner asks for in a file. Its error is sticky: the first write,
// flush or colour sequence that fails is kept, and every later write and
// flush is dropped, so that a writer writes the pieces of an event one after
// the other and asks status() once, where the event ends.
class ReportOutput {
 public:
  // Plain standard output, locked for each write.
  static ReportOutput plain();
  // Plain standard output, locked for the output's whole life, as a listing
  // holds it.
  static ReportOutput plain_locked();
  // Standard output through `terminal`, which locks it for each write.
  static ReportOutput terminal(ColorTerminal terminal);
  // `file`, written unbuffered: a report that a test runner collects.
  static ReportOutput file(OutputFile file);

  // Writes all of `text`.
  void write(std::string_view text);
  // Writes out whatever is buffered.
  void flush();
  // Writes all of `text` and writes out whatever is buffered.
  void write_and_flush(std::string_view text);
  // Writes `text` between the sequence that selects the palette colour
  // `colour` and the one that resets it, as far as the output is a colour
  // terminal that has them, and flushes. A colour that cannot be made keeps
  // the text back; a reset that cannot be made fails after the text is
  // written, before the flush.
  void write_colored_and_flush(std::string_view text, std::uint32_t colour);

  // Success while nothing has failed; else the first error, after which
  // nothing more was written.
  IoResult<> status() const { return status_; }

 private:
  // Plain output, holding the lock when it is held for the output's life.
  using Plain = std::optional<StreamLock>;
  using Target = std::variant<Plain, ColorTerminal, OutputFile>;

  explicit ReportOutput(Target target) : target_(std::move(target)) {}
  // The colour terminal, when the output goes through one.
  ColorTerminal* color_terminal() { return std::get_if<ColorTerminal>(&target_); }
  // Keeps the error of `result` unless an earlier one is kept.
  void keep(IoResult<>&& result) {
    if (!result && status_) status_ = std::move(result);
  }

  Target target_;
  IoResult<> status_;
};

}  // namespace suite
