#include "driver/case_registry.hpp"

#include <algorithm>
#include <suite/detail/case_definition.hpp>

#include "platform/fatal_error.hpp"

// The linker places every case definition's entry in the section
// "suite_cases" and marks its bounds with these symbols. They are weak so
// that an executable without cases, which has no such section, links too.
extern "C" {
extern const suite::detail::CaseDefinition* const __start_suite_cases[] __attribute__((weak));
extern const suite::detail::CaseDefinition* const __stop_suite_cases[] __attribute__((weak));
}

namespace suite {
namespace {

// The compilers write the naming function's return type first, then its
// qualified name, in the unnamed namespace that the case's definition puts it
// in: "constexpr suite::detail::QualifiedName a::b::{anonymous}::suite_name_x()".
constexpr std::string_view kReturnType = "QualifiedName ";
constexpr std::string_view kNamingFunction = "suite_name_";
constexpr std::string_view kUnnamedNamespaces[] = {"{anonymous}", "(anonymous namespace)"};
// The unnamed namespace of the naming function itself, which every
// qualified name ends with: dropped whole, before the namespaces are read.
constexpr std::string_view kNamingNamespaces[] = {"{anonymous}::", "(anonymous namespace)::"};

std::string_view view_of(detail::Text text) { return {text.data, text.size}; }

TestCase test_case_of(const detail::CaseDefinition& definition, std::string_view name) {
  return TestCase{
      .name = name,
      .kind = definition.benchmark ? CaseKind::benchmark : CaseKind::test,
      .ignored = definition.marks.ignored,
      .must_fail = definition.marks.must_fail,
      .integration = definition.integration,
      .ignore_reason = view_of(definition.marks.ignore_reason),
      .expected_text = view_of(definition.marks.expected_text),
      .source_file = definition.position.file,
      .line = definition.position.line,
      .column = definition.position.column,
      .definition = &definition,
  };
}

}  // namespace

std::span<const detail::CaseDefinition* const> registered_definitions() {
  if (__start_suite_cases == nullptr) return {};
  return {__start_suite_cases, __stop_suite_cases};
}

void append_case_name(std::string& out, std::string_view qualified_name,
                      std::string_view identifier) {
  std::string_view scope = qualified_name;
  if (const std::size_t start = scope.find(kReturnType); start != std::string_view::npos)
    scope.remove_prefix(start + kReturnType.size());
  scope = scope.substr(0, scope.rfind(kNamingFunction));
  for (const std::string_view naming_namespace : kNamingNamespaces) {
    if (scope.ends_with(naming_namespace)) scope.remove_suffix(naming_namespace.size());
  }
  // What is left is "a::b::", each namespace followed by "::".
  while (!scope.empty()) {
    const std::size_t end = scope.find("::");
    const std::string_view component = scope.substr(0, end);
    if (std::ranges::find(kUnnamedNamespaces, component) == std::end(kUnnamedNamespaces)) {
      out += component;
      out += "::";
    }
    if (end == std::string_view::npos) break;
    scope.remove_prefix(end + 2);
  }
  out += identifier;
}

CaseTable::CaseTable(std::span<const detail::CaseDefinition* const> definitions) {
  if (definitions.empty()) return;
  // A name is never longer than its qualified name and identifier together.
  std::size_t capacity = 0;
  for (const detail::CaseDefinition* definition : definitions)
    capacity += std::string_view(definition->qualified_name).size() + definition->identifier.size;
  names_.reserve(capacity);
  cases_.reserve(definitions.size());

  for (const detail::CaseDefinition* definition : definitions) {
    const std::size_t start = names_.size();
    append_case_name(names_, definition->qualified_name, view_of(definition->identifier));
    cases_.push_back(test_case_of(*definition, std::string_view(names_).substr(start)));
  }
  std::ranges::sort(cases_, {}, &TestCase::name);
  const auto twin = std::ranges::adjacent_find(cases_, {}, &TestCase::name);
  if (twin != cases_.end()) fatal_error("two test cases are named " + std::string(twin->name));
}

}  // namespace suite
