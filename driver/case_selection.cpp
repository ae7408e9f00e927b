/*
 * Filters a suite table into the cases a listing or run uses. Each case is checked in turn against
 * the name filters, the skip filters, the must-fail exclusion and the ignored mode, and is copied
 * with its ignored mark adjusted. The cases that remain are then cut to the shard.
 */
#include "driver/case_selection.hpp"

#include <algorithm>

#include "driver/sharding.hpp"

namespace suite {
namespace {

bool matches(std::string_view name, std::string_view filter, bool exact) {
  // An inexact match is a substring search, so an empty filter matches every name.
  return exact ? name == filter : name.find(filter) != std::string_view::npos;
}

bool matches_any(std::string_view name, const std::vector<std::string_view>& filters,
                 bool exact) {
  return std::ranges::any_of(filters, [&](std::string_view filter) {
    return matches(name, filter, exact);
  });
}

}  // namespace

std::vector<TestCase> select_cases(SuiteTable table, const RunOptions& options) {
  std::vector<TestCase> selected;
  if (table.empty()) return selected;
  selected.reserve(table.size());
  for (TestCase test_case : table) {
    const bool exact = options.exact_match;
    if (!options.name_filters.empty() &&
        !matches_any(test_case.name, options.name_filters, exact))
      continue;
    // Skip filters use the same exactness as name filters; an empty list skips nothing.
    if (matches_any(test_case.name, options.skip_filters, exact)) continue;
    if (options.exclude_must_fail && test_case.must_fail) continue;
    switch (options.ignored_mode) {
      case IgnoredMode::exclude:
        break;
      case IgnoredMode::include:
        test_case.ignored = false;
        break;
      case IgnoredMode::only:
        // In only mode, cases that are not ignored are dropped, and the ignored ones lose their
        // mark so that they run.
        if (!test_case.ignored) continue;
        test_case.ignored = false;
        break;
    }
    selected.push_back(test_case);
  }
  // Sharding comes after filtering, so the shards split the selected cases and not the whole
  // table.
  if (options.shard) keep_shard(selected, *options.shard);
  return selected;
}

}  // namespace suite
