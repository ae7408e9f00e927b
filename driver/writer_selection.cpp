/*
 * Builds the report writer for a listing or a run. Every writer writes through the colour terminal
 * when open_color_terminal finds one, or else to plain standard output. A listing uses default
 * ReportSettings, and a junit listing falls back to the pretty writer. A run's settings come from
 * its options and configuration. add_junit_copy replaces a writer with a PairedReportWriter that
 * joins the existing writer to a junit writer on a file.
 */
#include "driver/writer_selection.hpp"

#include <optional>
#include <unistd.h>

#include "report/console_report.hpp"
#include "report/json_report_writer.hpp"
#include "report/junit_report_writer.hpp"
#include "report/paired_report_writer.hpp"
#include "terminal/color_terminal.hpp"

namespace suite {

namespace {

// The output of a listing or run: through the terminal when its description
// is found (for every format, though a listing never colours), else plain
// standard output, which a listing holds locked throughout.
ReportOutput standard_report_output(bool hold_lock) {
  std::optional<ColorTerminal> terminal = open_color_terminal();
  if (terminal) return ReportOutput::terminal(std::move(*terminal));
  return hold_lock ? ReportOutput::plain_locked() : ReportOutput::plain();
}

}  // namespace

bool color_enabled(const RunOptions& options) {
  switch (options.color_mode) {
    case ColorMode::always:
      return true;
    case ColorMode::never:
      return false;
    case ColorMode::automatic:
      break;
  }
  // In automatic mode, colour is used only when capture is on and standard output is a terminal,
  // since isatty returns 1 only for a terminal. For example, no_capture set on a terminal gives
  // false.
  return !options.no_capture && isatty(STDOUT_FILENO) == 1;
}

std::unique_ptr<ReportWriter> make_listing_writer(const RunOptions& options) {
  ReportOutput output = standard_report_output(/*hold_lock=*/true);
  switch (options.report_format) {
    case ReportFormat::terse:
      return std::make_unique<TerseReportWriter>(std::move(output), ReportSettings{});
    case ReportFormat::json:
      return std::make_unique<JsonReportWriter>(std::move(output), ReportSettings{});
    case ReportFormat::pretty:
    // A junit listing falls through to the pretty writer after the switch.
    case ReportFormat::junit:
      break;
  }
  return std::make_unique<PrettyReportWriter>(std::move(output), ReportSettings{});
}

std::unique_ptr<ReportWriter> make_run_writer(const RunConfiguration& configuration,
                                              std::string_view program_name,
                                              std::size_t name_width) {
  const RunOptions& options = configuration.options;
  ReportOutput output = standard_report_output(/*hold_lock=*/false);
  // Only the terse, json and pretty writers receive these settings, so a junit run ignores colour,
  // name width and time limits.
  const ReportSettings settings{.color = color_enabled(options),
                                .show_output = options.show_output,
                                .time_limits = options.time_limits,
                                .name_width = name_width,
                                .multithreaded = configuration.multithreaded()};
  switch (options.report_format) {
    case ReportFormat::terse:
      return std::make_unique<TerseReportWriter>(std::move(output), settings);
    case ReportFormat::json:
      return std::make_unique<JsonReportWriter>(std::move(output), settings);
    case ReportFormat::junit:
      // The junit writer takes the program name in place of the settings.
      return std::make_unique<JunitReportWriter>(std::move(output), program_name);
    case ReportFormat::pretty:
      break;
  }
  return std::make_unique<PrettyReportWriter>(std::move(output), settings);
}

IoResult<> add_junit_copy(std::unique_ptr<ReportWriter>& writer, std::string_view path,
                          std::string_view program_name) {
  // writer is reassigned only after the file has been created.
  SUITE_TRY_ASSIGN(OutputFile file, OutputFile::create(path));
  // The previous writer becomes the first member of the pair, and the new junit writer on the file
  // becomes the second.
  writer = std::make_unique<PairedReportWriter>(
      std::move(writer),
      std::make_unique<JunitReportWriter>(ReportOutput::file(std::move(file)), program_name));
  return {};
}

}  // namespace suite
