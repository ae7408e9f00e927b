#pragma once
// The table of the cases that the executable's definitions register.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/suite_table.hpp"

namespace suite {

// The definitions registered in the executable, in no particular order.
std::span<const detail::CaseDefinition* const> registered_definitions();

// Appends the name of a case: the named namespaces in `qualified_name` (its
// naming function's qualified name, as the compiler writes it), each
// followed by "::", then `identifier`. Unnamed namespaces add nothing.
void append_case_name(std::string& out, std::string_view qualified_name,
                      std::string_view identifier);

// The cases of a set of definitions, sorted by name.
class CaseTable {
 public:
  // The table of `definitions`; two cases of one name are a fatal error.
  explicit CaseTable(std::span<const detail::CaseDefinition* const> definitions);
  // The cases view the names inside the object, so it stays where it is.
  CaseTable(const CaseTable&) = delete;
  CaseTable& operator=(const CaseTable&) = delete;

  // The cases, sorted by name in byte order.
  SuiteTable cases() const { return cases_; }

 private:
  std::string names_;  // every name, reserved up front so that views stay valid
  std::vector<TestCase> cases_;
};

}  // namespace suite
