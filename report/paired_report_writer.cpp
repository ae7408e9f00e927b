/*
 * Forwards each report event to two writers, always first then second, so one run yields two
 * reports. Every event but run-finish returns the first writer's error without calling the second
 * writer. Run-finish keeps the first writer's verdict and returns it only after the second writer
 * has finished without an I/O error; an I/O error of the second takes its place.
 */
#include "report/paired_report_writer.hpp"

namespace suite {

IoResult<> PairedReportWriter::listing_start() {
  SUITE_TRY(first_->listing_start());
  return second_->listing_start();
}

IoResult<> PairedReportWriter::case_listed(const TestCase& test_case) {
  SUITE_TRY(first_->case_listed(test_case));
  return second_->case_listed(test_case);
}

IoResult<> PairedReportWriter::listing_finish(const ListingCounts& counts) {
  SUITE_TRY(first_->listing_finish(counts));
  return second_->listing_finish(counts);
}

IoResult<> PairedReportWriter::run_start(std::size_t case_count,
                                         std::optional<std::uint64_t> shuffle_seed) {
  SUITE_TRY(first_->run_start(case_count, shuffle_seed));
  return second_->run_start(case_count, shuffle_seed);
}

IoResult<> PairedReportWriter::case_start(const TestCase& test_case) {
  SUITE_TRY(first_->case_start(test_case));
  return second_->case_start(test_case);
}

IoResult<> PairedReportWriter::case_timeout(const TestCase& test_case) {
  SUITE_TRY(first_->case_timeout(test_case));
  return second_->case_timeout(test_case);
}

IoResult<> PairedReportWriter::case_result(const CaseResult& result) {
  SUITE_TRY(first_->case_result(result));
  return second_->case_result(result);
}

IoResult<bool> PairedReportWriter::run_finish(const RunTally& tally) {
  IoResult<bool> success = first_->run_finish(tally);
  // An I/O error of the first writer returns here, so the second writer never sees run-finish.
  if (!success) return success;
  SUITE_TRY(second_->run_finish(tally));
  return success;
}

}  // namespace suite
