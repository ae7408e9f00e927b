#include "report/json_report_writer.hpp"

#include <iterator>
#include <string>

#include "platform/number_format.hpp"
#include "report/json_text.hpp"

namespace suite {
namespace {

// Room for the longest fixed line, the outcome line with five 20-digit
// counts and a long elapsed time, so that formatting never reallocates.
constexpr std::size_t kLineCapacity = 256;

// Appends the member `, "{key}": "{value}"` with a string as its value.
void append_string_member(std::string& out, std::string_view key, std::string_view value) {
  out += ", \"";
  out += key;
  out += "\": ";
  append_json_string(out, value);
}

// Appends the member `, "{key}": {value}` with a count as its value.
void append_count(std::string& out, std::string_view key, std::uint64_t value) {
  out += ", \"";
  out += key;
  out += "\": ";
  append_decimal(out, value);
}

// The event word of a test's result, indexed by CaseOutcome; a measured
// benchmark's line has none.
constexpr std::string_view kResultEvents[] = {"ok", "failed", "failed", "ignored", ""};
static_assert(std::size(kResultEvents) == static_cast<std::size_t>(CaseOutcome::measured) + 1);

// Appends what follows the event of a test that ran: its time when times
// are shown, its output when the report shows it, and its message.
void append_result_tail(std::string& out, const CaseResult& result,
                        const ReportSettings& settings) {
  if (settings.time_limits && settings.time_limits->show_times && result.exec_time) {
    out += ", \"exec_time\": ";
    append_shortest(out, result.exec_time->as_seconds());
  }
  // Passes keep their output to themselves unless it was asked for.
  if (!result.output.empty() &&
      (result.outcome != CaseOutcome::passed || settings.show_output)) {
    append_string_member(out, "stdout", result.output);
  }
  if (!result.message.empty()) append_string_member(out, "message", result.message);
}

// Makes `line` the line of the event `event` about `test_case`, which
// carries nothing but the name.
void make_case_event_line(std::string& line, std::string_view event, const TestCase& test_case) {
  line = "{ \"type\": \"test\"";
  append_string_member(line, "event", event);
  append_string_member(line, "name", test_case.name);
  line += " }\n";
}

}  // namespace

IoResult<> JsonReportWriter::write_event(std::string_view line) {
  output_.write(line);
  return output_.status();
}

IoResult<> JsonReportWriter::listing_start() {
  return write_event("{ \"type\": \"suite\", \"event\": \"discovery\" }\n");
}

IoResult<> JsonReportWriter::case_listed(const TestCase& test_case) {
  std::string& line = line_;
  line = "{ \"type\": \"";
  line += test_case.kind == CaseKind::test ? "test" : "bench";
  line += '"';
  append_string_member(line, "event", "discovered");
  append_string_member(line, "name", test_case.name);
  line += ", \"ignore\": ";
  line += test_case.ignored ? "true" : "false";
  append_string_member(line, "ignore_message", test_case.ignore_reason);
  append_string_member(line, "source_path", test_case.source_file);
  append_count(line, "start_line", test_case.line);
  append_count(line, "start_col", test_case.column);
  line += " }\n";
  return write_event(line);
}

IoResult<> JsonReportWriter::listing_finish(const ListingCounts& counts) {
  std::string line;
  line.reserve(kLineCapacity);
  line += "{ \"type\": \"suite\", \"event\": \"completed\"";
  append_count(line, "tests", counts.tests);
  append_count(line, "benchmarks", counts.benchmarks);
  append_count(line, "total", counts.tests + counts.benchmarks);
  append_count(line, "ignored", counts.ignored);
  line += " }\n";
  return write_event(line);
}

IoResult<> JsonReportWriter::run_start(std::size_t case_count,
                                       std::optional<std::uint64_t> shuffle_seed) {
  std::string line;
  line.reserve(kLineCapacity);
  line += "{ \"type\": \"suite\", \"event\": \"started\"";
  append_count(line, "test_count", case_count);
  if (shuffle_seed) append_count(line, "shuffle_seed", *shuffle_seed);
  line += " }\n";
  return write_event(line);
}

IoResult<> JsonReportWriter::case_start(const TestCase& test_case) {
  make_case_event_line(line_, "started", test_case);
  return write_event(line_);
}

IoResult<> JsonReportWriter::case_timeout(const TestCase& test_case) {
  make_case_event_line(line_, "timeout", test_case);
  return write_event(line_);
}

IoResult<> JsonReportWriter::case_result(const CaseResult& result) {
  const TestCase& test_case = result.test_case;
  std::string& line = line_;
  line.clear();
  if (result.outcome == CaseOutcome::measured) {
    line += "{ \"type\": \"bench\"";
    append_string_member(line, "name", test_case.name);
    append_count(line, "median", result.bench.median);
    append_count(line, "deviation", result.bench.deviation);
    if (result.bench.megabytes_per_second) {
      append_count(line, "mb_per_second", *result.bench.megabytes_per_second);
    }
  } else {
    line += "{ \"type\": \"test\"";
    append_string_member(line, "name", test_case.name);
    append_string_member(line, "event", kResultEvents[static_cast<std::size_t>(result.outcome)]);
    if (result.outcome != CaseOutcome::ignored) {
      append_result_tail(line, result, settings_);
    } else if (!test_case.ignore_reason.empty()) {
      append_string_member(line, "message", test_case.ignore_reason);
    }
    if (result.outcome == CaseOutcome::time_limit_exceeded) {
      append_string_member(line, "reason", "time limit exceeded");
    }
  }
  line += " }\n";
  return write_event(line);
}

IoResult<bool> JsonReportWriter::run_finish(const RunTally& tally) {
  const bool success = tally.success();
  std::string line;
  line.reserve(kLineCapacity);
  line += "{ \"type\": \"suite\", \"event\": \"";
  line += success ? "ok" : "failed";
  line += '"';
  append_count(line, "passed", tally.passed());
  append_count(line, "failed", tally.failed());
  append_count(line, "ignored", tally.ignored());
  append_count(line, "measured", tally.measured());
  append_count(line, "filtered_out", tally.filtered_out);
  if (tally.elapsed) {
    line += ", \"exec_time\": ";
    append_shortest(line, tally.elapsed->as_seconds());
  }
  line += " }\n";
  SUITE_TRY(write_event(line));
  return success;
}

}  // namespace suite
