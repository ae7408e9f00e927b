#include "report/log_line.hpp"

namespace suite {

std::string log_line(const CaseResult& result) {
  std::string line = result.outcome == CaseOutcome::passed ? "ok" : "failed";
  line += ' ';
  line += result.test_case.name;
  return line;
}

}  // namespace suite
