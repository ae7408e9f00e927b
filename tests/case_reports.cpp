/*
 * Builds the expected pretty report from a table of per-case outcomes, and turns JSON lines and
 * JUnit XML into the same kind of table, so tests can check every format against one expectation.
 * The JSON and JUnit texts go through Python scripts that flatten them into records separated by
 * \x1e, with fields separated by \x1f; split and case_records rebuild the table from these and
 * reject it when a record is malformed or a name repeats. run_gated adds the experimental gate and
 * the bootstrap variable and hides thread ids, which case_records also hides in each case's
 * output.
 */
#include "tests/case_reports.hpp"

#include <algorithm>
#include <ostream>
#include <regex>
#include <sstream>

#include "platform/utf8.hpp"

namespace suite::testing {
namespace {

// Records that the scripts below write: fields apart by \x1f, records by
// \x1e, the first record the run's totals or the case count.
constexpr char kFieldEnd = '\x1f';
constexpr char kRecordEnd = '\x1e';

// Keeps only the final test events (ok, failed, ignored) and the closing suite event; without a
// suite event the assertion fails, and its four totals joined by spaces become the first record.
const std::string kJsonScript = R"(import json, sys
text = sys.stdin.buffer.read().decode("utf-8")
assert text.endswith("\n")
totals, records = None, []
for line in text.split("\n")[:-1]:
    event = json.loads(line)
    assert isinstance(event, dict)
    if event["type"] == "test" and event["event"] in ("ok", "failed", "ignored"):
        records.append("\x1f".join([event["name"], event["event"], event.get("stdout", ""),
                                    event.get("message", "")]))
    elif event["type"] == "suite" and event["event"] in ("ok", "failed"):
        totals = " ".join(str(event[key]) for key in ("passed", "failed", "ignored",
                                                      "filtered_out"))
assert totals is not None
sys.stdout.buffer.write("\x1e".join([totals] + records).encode("utf-8"))
)";

// Builds each name as classname::name, counts failures and skips and asserts that they agree with
// the suite's attributes; the first record is the case count.
const std::string kJunitScript = R"(import sys, xml.dom.minidom
root = xml.dom.minidom.parseString(sys.stdin.buffer.read()).documentElement
assert root.tagName == "testsuites"
suites = root.getElementsByTagName("testsuite")
assert len(suites) == 1
cases = suites[0].getElementsByTagName("testcase")
counts = {"failed": 0, "ignored": 0}
records = []
for case in cases:
    outcome, message, output = "ok", "", ""
    for child in case.childNodes:
        if child.tagName in ("failure", "skipped"):
            outcome = "failed" if child.tagName == "failure" else "ignored"
            counts[outcome] += 1
            message = child.getAttribute("message")
        elif child.tagName == "system-out":
            output = "".join(node.data for node in child.childNodes)
    name = case.getAttribute("classname") + "::" + case.getAttribute("name")
    records.append("\x1f".join([name, outcome, output, message]))
assert int(suites[0].getAttribute("tests")) == len(cases)
assert int(suites[0].getAttribute("failures")) == counts["failed"]
assert int(suites[0].getAttribute("skipped")) == counts["ignored"]
sys.stdout.buffer.write("\x1e".join([str(len(cases))] + records).encode("utf-8"))
)";

// Always gives one part more than there are separators: "a\x1fb" gives two parts, and an empty
// text gives one empty part.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(separator, start)) != std::string::npos;
       start = end + 1)
    parts.push_back(text.substr(start, end - start));
  parts.push_back(text.substr(start));
  return parts;
}

// The cases of the records after the first; nothing when one is malformed
// or a name comes twice.
std::optional<CaseReports> case_records(const std::vector<std::string>& records) {
  CaseReports reports;
  // Starts at 1 because the first record holds the totals or the count.
  for (std::size_t i = 1; i < records.size(); ++i) {
    const std::vector<std::string> fields = split(records[i], kFieldEnd);
    if (fields.size() != 4) return std::nullopt;
    // Thread ids are hidden in the output, as run_gated does for the run's own streams.
    const CaseReport report{fields[1], with_thread_ids_hidden(fields[2]), fields[3]};
    // emplace fails on a name already present, which rejects the whole set.
    if (!reports.emplace(fields[0], report).second) return std::nullopt;
  }
  return reports;
}

// "ok", "FAILED" or "ignored[, reason]", as a pretty result line ends.
std::string result_word(const CaseReport& report) {
  if (report.outcome == "failed") return "FAILED";
  // An ignored case with a reason shows it after a comma, e.g. "ignored, too slow"; without one it
  // ends in "ignored".
  if (report.outcome == "ignored" && !report.message.empty()) return "ignored, " + report.message;
  return report.outcome;
}

// A block of the pretty run-finish for the cases of `outcome`.
std::string pretty_block(const std::string& title, const std::string& outcome,
                         const std::vector<std::string>& order, const CaseReports& reports) {
  std::string shown;
  std::vector<std::string> names;
  // Names are gathered in run order but listed sorted, while the stdout sections keep run order; a
  // case with neither output nor message shows only in the list.
  for (const std::string& name : order) {
    const CaseReport& report = reports.at(name);
    if (report.outcome != outcome) continue;
    names.push_back(name);
    if (report.output.empty() && report.message.empty()) continue;
    shown += "---- " + name + " stdout ----\n" + report.output;
    if (!report.message.empty()) shown += "note: " + report.message + "\n";
    shown += "\n";
  }
  std::ranges::sort(names);
  // With no sections the block is a title, a blank line, the title again and the list; otherwise
  // the sections sit between the two titles.
  std::string block = "\n" + title + ":\n" + (shown.empty() ? "" : "\n" + shown) + "\n" + title +
                      ":\n";
  for (const std::string& name : names) block += "    " + name + "\n";
  return block;
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const CaseReport& report) {
  std::string text = "{" + report.outcome + ", output ";
  append_quoted(text, report.output);
  text += ", message ";
  append_quoted(text, report.message);
  return stream << text << "}";
}

std::ostream& operator<<(std::ostream& stream, const RunTotals& totals) {
  return stream << "{" << totals.passed << " passed, " << totals.failed << " failed, "
                << totals.ignored << " ignored, " << totals.filtered_out << " filtered out}";
}

Outcome run_gated(Invocation invocation) {
  // The gate flag goes before every caller argument.
  invocation.arguments.insert(invocation.arguments.begin(), "-Zunstable-options");
  invocation.environment.emplace_back("SUITE_BOOTSTRAP", "1");
  Outcome outcome = run(invocation);
  outcome.out = with_thread_ids_hidden(outcome.out);
  outcome.err = with_thread_ids_hidden(outcome.err);
  return outcome;
}

std::string with_thread_ids_hidden(const std::string& text) {
  static const std::regex thread_id(R"(' \([0-9]+\) failed at)");
  return std::regex_replace(text, thread_id, "' ({tid}) failed at");
}

std::vector<std::string> pretty_result_order(const std::string& report) {
  static const std::regex result_line(R"(^test (\S+) \.\.\. (ok|FAILED|ignored)(, .*)?$)");
  std::vector<std::string> order;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_match(line, match, result_line)) order.push_back(match[1]);
  }
  return order;
}

std::string pretty_report(const std::vector<std::string>& order, const CaseReports& reports,
                          std::size_t filtered_out, bool show_output) {
  // "test" is singular only when exactly one case ran.
  std::string text = "\nrunning " + std::to_string(order.size()) +
                     (order.size() == 1 ? " test\n" : " tests\n");
  RunTotals totals{.filtered_out = filtered_out};
  for (const std::string& name : order) {
    const CaseReport& report = reports.at(name);
    text += "test " + name + " ... " + result_word(report) + "\n";
    // Any outcome other than ok or failed counts as ignored.
    ++(report.outcome == "ok" ? totals.passed
                              : report.outcome == "failed" ? totals.failed : totals.ignored);
  }
  // The successes block comes only with show_output and the failures block only when something
  // failed; measured is always 0 and the time 0.00s.
  if (show_output) text += pretty_block("successes", "ok", order, reports);
  if (totals.failed > 0) text += pretty_block("failures", "failed", order, reports);
  text += "\ntest result: " + std::string(totals.failed > 0 ? "FAILED" : "ok") + ". " +
          std::to_string(totals.passed) + " passed; " + std::to_string(totals.failed) +
          " failed; " + std::to_string(totals.ignored) + " ignored; 0 measured; " +
          std::to_string(filtered_out) + " filtered out; finished in 0.00s\n\n";
  return text;
}

std::optional<std::pair<CaseReports, RunTotals>> json_case_reports(const std::string& lines) {
  const std::optional<std::string> parsed = python_output(kJsonScript, lines);
  // When the script gives no result, the whole parse gives nothing.
  if (!parsed) return std::nullopt;
  const std::vector<std::string> records = split(*parsed, kRecordEnd);
  // split always returns at least one part, so front() exists.
  std::istringstream totals_text(records.front());
  RunTotals totals;
  totals_text >> totals.passed >> totals.failed >> totals.ignored >> totals.filtered_out;
  std::optional<CaseReports> reports = case_records(records);
  if (!reports) return std::nullopt;
  return std::pair{*std::move(reports), totals};
}

std::optional<CaseReports> junit_case_reports(const std::string& document) {
  const std::optional<std::string> parsed = python_output(kJunitScript, document);
  if (!parsed) return std::nullopt;
  // The first record, the case count, is checked inside the script; case_records skips it.
  return case_records(split(*parsed, kRecordEnd));
}

}  // namespace suite::testing
