#pragma once
// What a run of a fixture reports about each of its cases, read from each
// report format (JSON and JUnit through real parsers), and the pretty
// report that a list of finished cases must give, byte for byte.

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/suite_process.hpp"

namespace suite::testing {

// One case as a report shows it.
struct CaseReport {
  std::string outcome;  // "ok", "failed" or "ignored"
  std::string output;   // the captured output shown, failure reports included
  std::string message;  // the failure's own message
  bool operator==(const CaseReport&) const = default;
};
using CaseReports = std::map<std::string, CaseReport>;

// Writes a CaseReport as failure messages show it.
std::ostream& operator<<(std::ostream& stream, const CaseReport& report);

// The totals of a run's report.
struct RunTotals {
  std::size_t passed = 0;
  std::size_t failed = 0;
  std::size_t ignored = 0;
  std::size_t filtered_out = 0;
  bool operator==(const RunTotals&) const = default;
};

// Writes RunTotals as failure messages show them.
std::ostream& operator<<(std::ostream& stream, const RunTotals& totals);

// Runs a fixture with the experimental gate open, "-Zunstable-options"
// before `invocation.arguments`, and writes every thread id in a failure
// report on either stream as "{tid}".
Outcome run_gated(Invocation invocation);

// `text` with the thread id of every failure report written as "{tid}".
std::string with_thread_ids_hidden(const std::string& text);

// The names of the cases in the order of their result lines in a pretty
// report.
std::vector<std::string> pretty_result_order(const std::string& report);

// The pretty report of a run whose cases finished in `order`, each as
// `reports` says, beginning with "\nrunning ..." and ending with the
// summary; `show_output` as --show-output.
std::string pretty_report(const std::vector<std::string>& order, const CaseReports& reports,
                          std::size_t filtered_out, bool show_output);

// The cases of JSON event lines, and the totals of their last line, as
// Python's json module reads them; nothing when a line is not JSON.
std::optional<std::pair<CaseReports, RunTotals>> json_case_reports(const std::string& lines);

// The cases of a JUnit document, as Python's XML parser reads it, with
// their count checked against the testsuite's attributes; nothing when the
// document is not well-formed or the counts disagree.
std::optional<CaseReports> junit_case_reports(const std::string& document);

}  // namespace suite::testing
