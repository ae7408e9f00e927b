/*
 * Checks select_cases against a five-case fixture, one row of options per case. Each row compares
 * the selected names, with "!" after the cases still marked ignored, and every row expects table
 * order. A second test checks that an empty table selects nothing, even with options that would
 * match everything.
 */
#include "driver/case_selection.hpp"

#include <functional>
#include <string>
#include <suite/suite.hpp>
#include <vector>

namespace case_selection {
using namespace suite;
namespace {

// The third field marks a case ignored and the fourth marks it must-fail, as the rows show:
// "parse::long" prints with "!", and excluding must-fail drops only "parse".
constexpr TestCase kFixture[] = {
    {"parse::empty", CaseKind::test, false, false},
    {"parse::long", CaseKind::test, true, false},
    {"parse", CaseKind::test, false, true},
    {"bench::parse", CaseKind::benchmark, false, false},
    {"bench::slow", CaseKind::benchmark, true, false},
};

// The names of the selection, with "!" after each case still marked ignored.
std::vector<std::string> names(const std::vector<TestCase>& cases) {
  std::vector<std::string> result;
  for (const TestCase& c : cases) result.push_back(std::string(c.name) + (c.ignored ? "!" : ""));
  return result;
}

SUITE_TEST(applies_filters_skips_marks_and_ignored_modes_in_table_order) {
  struct Case {
    std::function<void(RunOptions&)> options;
    std::vector<std::string> selected;
  };
  // For example, the filters "slow" and "empty" each match by substring, which gives
  // "parse::empty" and "bench::slow!" in table order.
  const Case cases[] = {
      {[](RunOptions&) {},
       {"parse::empty", "parse::long!", "parse", "bench::parse", "bench::slow!"}},
      {[](RunOptions& o) { o.name_filters = {"parse"}; },
       {"parse::empty", "parse::long!", "parse", "bench::parse"}},
      {[](RunOptions& o) { o.name_filters = {"slow", "empty"}; }, {"parse::empty", "bench::slow!"}},
      {[](RunOptions& o) {
         // With exact matching, "parse" selects only the case of that whole name, not
         // "parse::empty" or "bench::parse".
         o.name_filters = {"parse"};
         o.exact_match = true;
       },
       {"parse"}},
      {[](RunOptions& o) { o.skip_filters = {"bench", "long"}; }, {"parse::empty", "parse"}},
      {[](RunOptions& o) {
         // An exact skip of "parse" removes that one case and keeps every longer name that
         // contains it.
         o.skip_filters = {"parse"};
         o.exact_match = true;
       },
       {"parse::empty", "parse::long!", "bench::parse", "bench::slow!"}},
      {[](RunOptions& o) { o.exclude_must_fail = true; },
       {"parse::empty", "parse::long!", "bench::parse", "bench::slow!"}},
      {[](RunOptions& o) { o.ignored_mode = IgnoredMode::include; },
       {"parse::empty", "parse::long", "parse", "bench::parse", "bench::slow"}},
      {[](RunOptions& o) { o.ignored_mode = IgnoredMode::only; }, {"parse::long", "bench::slow"}},
      {[](RunOptions& o) {
         // Skip filters apply before the ignored mode, so "bench::slow" is gone and only
         // "parse::long" is left unmarked.
         o.ignored_mode = IgnoredMode::only;
         o.skip_filters = {"slow"};
       },
       {"parse::long"}},
      {[](RunOptions& o) { o.name_filters = {"nothing"}; }, {}},
  };
  for (const Case& c : cases) {
    RunOptions options;
    c.options(options);
    SUITE_CHECK_EQ(names(select_cases(kFixture, options)), c.selected);
  }
}

SUITE_TEST(the_empty_table_selects_nothing_whatever_the_options) {
  RunOptions options;
  options.ignored_mode = IgnoredMode::only;
  // An empty filter would match every name, yet the empty table still yields nothing.
  options.name_filters = {""};
  SUITE_CHECK(select_cases(SuiteTable{}, options).empty());
  SUITE_CHECK(select_cases(SuiteTable{}, RunOptions{}).empty());
}

}  // namespace
}  // namespace case_selection
