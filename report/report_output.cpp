#include "report/report_output.hpp"

namespace suite {

ReportOutput ReportOutput::plain() { return ReportOutput(Plain()); }

ReportOutput ReportOutput::plain_locked() {
  return ReportOutput(Plain(standard_output().lock()));
}

ReportOutput ReportOutput::terminal(ColorTerminal terminal) {
  return ReportOutput(std::move(terminal));
}

ReportOutput ReportOutput::file(OutputFile file) { return ReportOutput(std::move(file)); }

// Plain standard output is tested first, with one comparison as when it had
// only the terminal beside it: starts that write a few lines should not pay
// for the rarer targets.
void ReportOutput::write(std::string_view text) {
  if (!status_) return;
  if (std::holds_alternative<Plain>(target_)) return keep(standard_output().write(text));
  if (ColorTerminal* terminal = color_terminal()) return keep(terminal->write(text));
  keep(std::get_if<OutputFile>(&target_)->write(text));
}

void ReportOutput::flush() {
  if (!status_) return;
  if (std::holds_alternative<Plain>(target_)) return keep(standard_output().flush());
  if (ColorTerminal* terminal = color_terminal()) return keep(terminal->flush());
  // A file is written unbuffered: nothing waits.
}

void ReportOutput::write_and_flush(std::string_view text) {
  if (!status_) return;
  if (std::holds_alternative<Plain>(target_))
    return keep(standard_output().write_and_flush(text));
  write(text);
  flush();
}

void ReportOutput::write_colored_and_flush(std::string_view text, std::uint32_t colour) {
  if (!status_) return;
  // Either sequence may be empty; the reset goes out even without a colour.
  std::string piece;
  ColorTerminal* terminal = color_terminal();
  if (terminal != nullptr) keep(terminal->append_foreground_sequence(piece, colour));
  piece += text;
  IoResult<> reset =
      terminal != nullptr ? terminal->append_reset_sequence(piece) : IoResult<>();
  write(piece);
  keep(std::move(reset));
  flush();
}

}  // namespace suite
