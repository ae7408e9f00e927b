#pragma once
// One case of the table, as selection, listings and reports see it.

#include <cstdint>
#include <string_view>

namespace suite::detail {
struct CaseDefinition;
struct CaseSupport;
}  // namespace suite::detail

namespace suite {

// Whether a case is a plain test or a benchmark.
enum class CaseKind : std::uint8_t { test, benchmark };

// The word that listings show for `kind`: "test" or "benchmark".
constexpr std::string_view case_kind_word(CaseKind kind) {
  return kind == CaseKind::test ? "test" : "benchmark";
}

// A case: its name and marks, where it is defined, and what runs it.
struct TestCase {
  std::string_view name{};
  CaseKind kind = CaseKind::test;
  bool ignored = false;          // marked to be left out of normal runs
  bool must_fail = false;        // marked SUITE_MUST_FAIL
  bool integration = false;      // timed against the integration band
  std::string_view ignore_reason{};  // empty when the mark gives none
  // For a case that must fail: the text that one of its failures' messages
  // must hold (empty: any failure will do).
  std::string_view expected_text{};
  std::string_view source_file{};  // as the compiler named it
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  // The registered definition that runs the case; null in tables made up
  // by tests of selection and reports.
  const detail::CaseDefinition* definition = nullptr;

  friend bool operator==(const TestCase&, const TestCase&) = default;
};

}  // namespace suite
