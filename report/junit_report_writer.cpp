#include "report/junit_report_writer.hpp"

#include <iterator>
#include <string>

#include "platform/number_format.hpp"
#include "report/xml_text.hpp"

namespace suite {
namespace {

// Room for the testsuites tag and the testsuite tag with three 20-digit
// counts.
constexpr std::size_t kSuiteTagCapacity = 176;

// Appends the attribute ` {name}="{value}"` with a count as its value.
void append_count(std::string& out, std::string_view name, std::uint64_t value) {
  out += ' ';
  out += name;
  out += "=\"";
  append_decimal(out, value);
  out += '"';
}

// Appends the attribute ` {name}="{value}"` with a text as its value.
void append_text_attribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  append_xml_text(out, value);
  out += '"';
}

// The tag of the element that tells why a case did not pass, indexed by
// CaseOutcome; empty for the outcomes that count as passing.
constexpr std::string_view kVerdictTags[] = {
    "", R"(<failure type="assert")", R"(<failure type="timeout")", "<skipped", ""};
static_assert(std::size(kVerdictTags) == static_cast<std::size_t>(CaseOutcome::measured) + 1);

// The testcase element of `result`. Its class is the name up to the last
// "::", or `program_base` for a name without one.
std::string testcase_element(const CaseResult& result, std::string_view program_base) {
  const std::string_view name = result.test_case.name;
  const std::size_t separator = name.rfind("::");
  const bool nested = separator != std::string_view::npos;
  std::string element;
  element += "<testcase";
  append_text_attribute(element, "classname", nested ? name.substr(0, separator) : program_base);
  append_text_attribute(element, "name", nested ? name.substr(separator + 2) : name);
  element += " time=\"";
  const bool ignored = result.outcome == CaseOutcome::ignored;
  append_shortest(element, ignored ? 0.0 : result.exec_time.value_or(Duration{}).as_seconds());
  element += '"';

  const std::string_view verdict = kVerdictTags[static_cast<std::size_t>(result.outcome)];
  if (verdict.empty()) {
    element += "/>";
    return element;
  }
  element += '>';
  element += verdict;
  const std::string_view detail = ignored ? result.test_case.ignore_reason : result.message;
  if (!detail.empty()) append_text_attribute(element, "message", detail);
  element += "/>";
  if (!ignored && !result.output.empty()) {
    element += "<system-out>";
    append_xml_text(element, result.output);
    element += "</system-out>";
  }
  element += "</testcase>";
  return element;
}

}  // namespace

IoResult<> JunitReportWriter::run_start(std::size_t /*case_count*/,
                                        std::optional<std::uint64_t> /*shuffle_seed*/) {
  output_.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  return output_.status();
}

IoResult<bool> JunitReportWriter::run_finish(const RunTally& tally) {
  std::string suite_tag;
  suite_tag.reserve(kSuiteTagCapacity);
  suite_tag += R"(<testsuites><testsuite name="test" package="test" id="0" errors="0")";
  append_count(suite_tag, "failures", tally.failed());
  append_count(suite_tag, "tests", tally.results().size());
  append_count(suite_tag, "skipped", tally.ignored());
  suite_tag += " >";
  output_.write(suite_tag);

  // With no "/" in the name, rfind's npos plus one is 0: the whole name.
  const std::string_view program_base =
      program_name_.substr(program_name_.rfind('/') + 1);
  for (const CaseResult& result : tally.results()) {
    output_.write(testcase_element(result, program_base));
  }
  output_.write("<system-out/><system-err/></testsuite></testsuites>\n");
  SUITE_TRY(output_.status());
  return tally.success();
}

}  // namespace suite
