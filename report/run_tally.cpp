/*
 * Counts a finished case's outcome, then keeps it after the earlier results.
 */
#include "report/run_tally.hpp"

namespace suite {

const CaseResult& RunTally::record(CaseResult result) {
  ++counts_[static_cast<std::size_t>(result.outcome)];
  results_.push_back(std::move(result));
  return results_.back();
}

}  // namespace suite
