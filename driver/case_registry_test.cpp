/*
 * Tests how cases get their names and how the table is built from definitions. append_case_name is
 * checked against the ways compilers write the naming function. CaseTable is checked for sorting
 * by name, for carrying each definition's fields and for a duplicate name. That last check runs in
 * a child process through run_in_child, and only the child's exit status and standard error are
 * looked at.
 */
#include "driver/case_registry.hpp"

#include <regex>
#include <string>
#include <string_view>
#include <suite/suite.hpp>
#include <vector>

#include "test_support/child_process.hpp"

namespace case_registry {
using namespace suite;
namespace {

SUITE_TEST(names_come_from_the_named_namespaces_around_the_case) {
  struct Case {
    std::string_view qualified_name;
    std::string_view name;
  };
  // The forms in which the compilers write the naming function.
  const Case cases[] = {
      {"constexpr suite::detail::QualifiedName suite_name_adds()", "adds"},
      {"constexpr suite::detail::QualifiedName parser::suite_name_adds()", "parser::adds"},
      {"constexpr suite::detail::QualifiedName a::v1::{anonymous}::b::suite_name_adds()",
       "a::v1::b::adds"},
      {"suite::detail::QualifiedName a::(anonymous namespace)::suite_name_adds()", "a::adds"},
      {"suite::detail::QualifiedName (anonymous namespace)::suite_name_adds()", "adds"},
      // A namespace whose name holds the marker's words stays whole.
      {"constexpr suite::detail::QualifiedName suite_name_x::suite_name_adds()",
       "suite_name_x::adds"},
  };
  // Each row goes through the same call. For example, "a::v1::{anonymous}::b::suite_name_adds()"
  // gives "a::v1::b::adds", because the unnamed namespace adds nothing and the marker before
  // "adds" is dropped.
  for (const Case& c : cases) {
    std::string name;
    append_case_name(name, c.qualified_name, "adds");
    SUITE_CHECK(name == c.name, c.qualified_name, " gave ", name, ", expected ", c.name);
  }
}

// Every field but the qualified name, the identifier and the integration flag is fixed, so the
// cases below differ only in those. The source file "t.cpp" is what the sorting test reads back.
constexpr detail::CaseDefinition definition(const char* qualified_name,
                                            std::string_view identifier,
                                            bool integration = false) {
  return {qualified_name, identifier, {"t.cpp", 1, 2}, false, {}, true, nullptr, nullptr,
          nullptr, integration, nullptr};
}

// Only kB is in the integration band, so the band checks can tell which definition an entry came
// from.
constexpr detail::CaseDefinition kB = definition("QualifiedName z::suite_name_b()", "b", true);
constexpr detail::CaseDefinition kA = definition("QualifiedName z::suite_name_a()", "a");
constexpr detail::CaseDefinition kShort = definition("QualifiedName suite_name_zz()", "zz");
// The unnamed namespace adds nothing, so kTwin is named "z::a" like kA.
constexpr detail::CaseDefinition kTwin = definition("QualifiedName z::{anonymous}::suite_name_a()", "a");

SUITE_TEST(the_table_is_sorted_by_name) {
  // The definitions are given out of order. In byte order ':' sorts below 'z', so "z::a" and
  // "z::b" come before "zz".
  const detail::CaseDefinition* const definitions[] = {&kB, &kShort, &kA};
  const CaseTable table(definitions);
  std::vector<std::string_view> names;
  for (const TestCase& test_case : table.cases()) names.push_back(test_case.name);
  SUITE_CHECK_EQ(names, (std::vector<std::string_view>{"z::a", "z::b", "zz"}));
  SUITE_CHECK_EQ(table.cases()[0].definition, &kA);
  SUITE_CHECK_EQ(table.cases()[0].source_file, "t.cpp");
  // The integration band follows the definition.
  SUITE_CHECK(!table.cases()[0].integration);
  SUITE_CHECK(table.cases()[1].integration);
  // An empty span of definitions gives an empty table.
  SUITE_CHECK(CaseTable({}).cases().empty());
}

SUITE_TEST(two_cases_of_one_name_are_fatal) {
  // kTwin comes after kA, so the second "z::a" is met while the table is being built.
  const detail::CaseDefinition* const definitions[] = {&kA, &kB, &kTwin};
  // The fatal error ends the process that meets it.
  const ChildEnd end = run_in_child([&] { CaseTable{definitions}; });
  // The position in the report is matched by pattern, so only the file, the form and the
  // duplicated name are fixed.
  const std::regex report(
      "failed at driver/case_registry.cpp:[0-9]+:[0-9]+:\ntwo test cases are named z::a\n");
  SUITE_CHECK_EQ(end.exit_status, 101);
  SUITE_CHECK(std::regex_search(end.err, report), "standard error: ", end.err);
}

}  // namespace
}  // namespace case_registry
