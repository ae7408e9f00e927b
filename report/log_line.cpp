#include "report/log_line.hpp"

#include <iterator>
#include <string_view>

#include "platform/utf8.hpp"
#include "report/bench_text.hpp"

namespace suite {
namespace {

// The status word of each outcome, indexed by CaseOutcome; a measured
// benchmark shows its figures instead.
constexpr std::string_view kStatus[] = {"ok", "failed", "failed (time limit exceeded)",
                                        "ignored", ""};
static_assert(std::size(kStatus) == static_cast<std::size_t>(CaseOutcome::measured) + 1);

}  // namespace

std::string log_line(const CaseResult& result) {
  std::string line;
  if (result.outcome == CaseOutcome::measured) {
    append_bench_text(line, result.bench);
  } else {
    line += kStatus[static_cast<std::size_t>(result.outcome)];
  }
  // The message belongs to a plain failure; an ignored case has its reason.
  const std::string_view detail =
      result.outcome == CaseOutcome::failed    ? std::string_view(result.message)
      : result.outcome == CaseOutcome::ignored ? result.test_case.ignore_reason
                                               : std::string_view();
  if (!detail.empty()) {
    line += ": ";
    append_lossy_utf8(line, detail);
  }
  line += ' ';
  line += result.test_case.name;
  return line;
}

}  // namespace suite
