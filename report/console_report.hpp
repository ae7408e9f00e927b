#pragma once
// The human-readable console reports: `pretty` and `terse`.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_output.hpp"
#include "report/report_writer.hpp"

namespace suite {

// What the two console reports share: the run header, the line of a case
// that has been running long, and the blocks and summary of run-finish.
// Every piece of text is flushed as soon as it is written, so each reaches
// standard output at once. The pieces of an event are written one after the
// other, and the event's end yields the output's status: after a failure,
// the output drops the rest.
class ConsoleReportWriter : public ReportWriter {
 public:
  // A writer on `output`.
  ConsoleReportWriter(ReportOutput output, ReportSettings settings)
      : output_(std::move(output)), settings_(std::move(settings)) {}

  IoResult<> listing_start() override { return {}; }
  IoResult<> case_listed(const TestCase& test_case) override;
  IoResult<> run_start(std::size_t case_count,
                       std::optional<std::uint64_t> shuffle_seed) override;
  IoResult<> case_timeout(const TestCase& test_case) override;
  IoResult<bool> run_finish(const RunTally& tally) override;

 protected:
  // Writes `text` and flushes it.
  void write_piece(std::string_view text);
  // Writes `text` in palette colour `colour` when colour applies, else
  // plainly, and flushes it.
  void write_colored(std::string_view text, std::uint32_t colour);
  // Writes "test {name} ... ". A run keeps benchmarks as such only when it
  // measures them; their names are padded to the table's longest, so that
  // their figures line up.
  void write_case_name(const TestCase& test_case);
  // Writes what follows a case's name on its line: the status, the time
  // when times are shown, and the line feed.
  void write_case_status(const CaseResult& result);
  // What an event ends with: success, or the output's first error.
  IoResult<> output_status() const { return output_.status(); }

  // What shapes the text, for the two forms' own events.
  const ReportSettings& settings() const { return settings_; }

 private:
  // Writes the block `title` of run-finish for `cases`, which are in the
  // order they finished.
  void write_block(std::string_view title, std::vector<const CaseResult*> cases);
  // Writes the output and the message of `result`, under a line that names
  // its case, for a block of run-finish.
  void write_case_text(const CaseResult& result);
  // Writes the line "test result: ..." of run-finish, with the counts of
  // `tally` and the run's time.
  void write_summary(const RunTally& tally);
  // Writes " <{t}s>" for a case that took `time`, coloured by its band.
  void write_case_time(const TestCase& test_case, Duration time);

  ReportOutput output_;
  ReportSettings settings_;
  // Reused for the text of every case, so that a table of any size costs
  // no allocation per case.
  std::string line_;
};

// The verbose console report: one line per case, and the console listing
// with its count line.
class PrettyReportWriter final : public ConsoleReportWriter {
 public:
  using ConsoleReportWriter::ConsoleReportWriter;
  IoResult<> listing_finish(const ListingCounts& counts) override;
  IoResult<> case_start(const TestCase& test_case) override;
  IoResult<> case_result(const CaseResult& result) override;
};

// The compact console report: one character per case, lines broken with a
// count of the cases done; its listing has no count line.
class TerseReportWriter final : public ConsoleReportWriter {
 public:
  using ConsoleReportWriter::ConsoleReportWriter;
  IoResult<> listing_finish(const ListingCounts&) override { return {}; }
  IoResult<> run_start(std::size_t case_count,
                       std::optional<std::uint64_t> shuffle_seed) override;
  // The character appears only once the case has finished.
  IoResult<> case_start(const TestCase&) override { return {}; }
  IoResult<> case_result(const CaseResult& result) override;

 private:
  // Writes the character of a case that ended with `outcome`, and the count
  // of the cases done when it fills a line.
  void write_progress(CaseOutcome outcome);

  std::size_t total_ = 0;            // the count that run-start announced
  std::size_t results_written_ = 0;  // cases reported so far
  std::size_t characters_written_ = 0;  // progress characters so far
};

}  // namespace suite
