#include "driver/case_registry.hpp"

#include <gtest/gtest.h>
#include <suite/suite.hpp>

namespace suite {
namespace {

TEST(CaseRegistry, NamesComeFromTheNamedNamespacesAroundTheCase) {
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
  for (const Case& c : cases) {
    std::string name;
    append_case_name(name, c.qualified_name, "adds");
    EXPECT_EQ(name, c.name) << c.qualified_name;
  }
}

constexpr detail::CaseDefinition definition(const char* qualified_name,
                                            std::string_view identifier,
                                            bool integration = false) {
  return {qualified_name, identifier, {"t.cpp", 1, 2}, false, {}, true, nullptr, nullptr,
          nullptr, integration, nullptr};
}

constexpr detail::CaseDefinition kB = definition("QualifiedName z::suite_name_b()", "b", true);
constexpr detail::CaseDefinition kA = definition("QualifiedName z::suite_name_a()", "a");
constexpr detail::CaseDefinition kShort = definition("QualifiedName suite_name_zz()", "zz");
constexpr detail::CaseDefinition kTwin = definition("QualifiedName z::{anonymous}::suite_name_a()", "a");

TEST(CaseRegistry, TheTableIsSortedByName) {
  const detail::CaseDefinition* const definitions[] = {&kB, &kShort, &kA};
  const CaseTable table(definitions);
  std::vector<std::string_view> names;
  for (const TestCase& test_case : table.cases()) names.push_back(test_case.name);
  EXPECT_EQ(names, (std::vector<std::string_view>{"z::a", "z::b", "zz"}));
  EXPECT_EQ(table.cases()[0].definition, &kA);
  EXPECT_EQ(table.cases()[0].source_file, "t.cpp");
  // The integration band follows the definition.
  EXPECT_FALSE(table.cases()[0].integration);
  EXPECT_TRUE(table.cases()[1].integration);
  EXPECT_TRUE(CaseTable({}).cases().empty());
}

TEST(CaseRegistryDeathTest, TwoCasesOfOneNameAreFatal) {
  const detail::CaseDefinition* const definitions[] = {&kA, &kB, &kTwin};
  EXPECT_EXIT(CaseTable{definitions}, ::testing::ExitedWithCode(101),
              "failed at driver/case_registry.cpp:[0-9]+:[0-9]+:\n"
              "two test cases are named z::a\n");
}

}  // namespace
}  // namespace suite
