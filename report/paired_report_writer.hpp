#pragma once
// Two reports of one run: the one the command line asks for, and a second
// one that a test runner collects from a file.

#include <memory>

#include "report/report_writer.hpp"

namespace suite {

// Passes every event to `first`, then to `second`; stops at the first I/O
// error of either. The success of a run is the first writer's word.
class PairedReportWriter final : public ReportWriter {
 public:
  // Both writers of the run, in the order they receive each event.
  PairedReportWriter(std::unique_ptr<ReportWriter> first, std::unique_ptr<ReportWriter> second)
      : first_(std::move(first)), second_(std::move(second)) {}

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
  std::unique_ptr<ReportWriter> first_;
  std::unique_ptr<ReportWriter> second_;
};

}  // namespace suite
