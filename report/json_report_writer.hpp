#pragma once
// The `json` report: one JSON object per event, each on a line of its own,
// for programs that read the stream line by line.

#include <string>

#include "report/report_output.hpp"
#include "report/report_writer.hpp"

namespace suite {

// Writes each event as one complete line in a single write call and never
// flushes: the line-buffered standard output passes a line on at its line
// feed, so each line reaches the descriptor whole. Remembers nothing from
// one event to the next but the output's first error, and never writes a
// control sequence.
class JsonReportWriter final : public ReportWriter {
 public:
  // A writer on `output`.
  JsonReportWriter(ReportOutput output, ReportSettings settings)
      : output_(std::move(output)), settings_(std::move(settings)) {}

  IoResult<> listing_start() override;
  IoResult<> case_listed(const TestCase& test_case) override;
  IoResult<> listing_finish(const ListingCounts& counts) override;
  IoResult<> run_start(std::size_t case_count,
                       std::optional<std::uint64_t> shuffle_seed) override;
  IoResult<> case_start(const TestCase& test_case) override;
  IoResult<> case_timeout(const TestCase& test_case) override;
  IoResult<> case_result(const CaseResult& result) override;
  IoResult<bool> run_finish(const RunTally& tally) override;

 private:
  // Writes `line`, the whole of an event, and yields the output's status.
  IoResult<> write_event(std::string_view line);

  ReportOutput output_;
  ReportSettings settings_;
  // Reused for the line of every case, so that a table of any size costs
  // no allocation per case.
  std::string line_;
};

}  // namespace suite
