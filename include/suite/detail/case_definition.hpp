#pragma once
// What a case's definition puts in the table of cases that the run reads:
// its name, position, marks and body.

#include "position.hpp"
#include "text.hpp"

namespace suite {

class Bencher;

namespace detail {

// Makes the Bencher that a benchmark's body receives; the runtime defines
// it, as only the framework makes one.
struct BencherFactory;

// The marks a case may carry.
struct CaseMarks {
  bool ignored = false;
  Text ignore_reason{};
  bool must_fail = false;
  Text expected_text{};
};

// SUITE_IGNORE, alone or called with a reason.
struct IgnoreMark {
  Text reason{};
  constexpr IgnoreMark operator()(Text why) const noexcept { return {why}; }
};

// SUITE_MUST_FAIL, alone or called with the text the failure must contain.
struct MustFailMark {
  Text expected_text{};
  constexpr MustFailMark operator()(Text text) const noexcept { return {text}; }
};

inline constexpr IgnoreMark ignore_mark{};
inline constexpr MustFailMark must_fail_mark{};

constexpr void apply_mark(CaseMarks& marks, IgnoreMark mark) noexcept {
  marks.ignored = true;
  marks.ignore_reason = mark.reason;
}

constexpr void apply_mark(CaseMarks& marks, MustFailMark mark) noexcept {
  marks.must_fail = true;
  marks.expected_text = mark.expected_text;
}

// The marks that a case's attribute list gives.
template <typename... Marks>
consteval CaseMarks case_marks(Marks... given) noexcept {
  CaseMarks marks;
  (apply_mark(marks, given), ...);
  return marks;
}

// The run-time support that only executables with cases need; the case
// definitions refer to it, so that an executable without cases leaves it
// out.
struct CaseSupport;
extern const CaseSupport case_support;

// The qualified name of a case's naming function, which tells the
// namespaces around the case.
struct QualifiedName {
  const char* text;
};

#if __has_builtin(__builtin_fork)
// Forks the process, as the run does to start a worker. Compiled in the file
// of the cases, so that a build that counts their lines for coverage (GCC's
// --coverage) counts this fork too: the worker starts from counts of zero
// instead of counting again what the run counted before it.
inline int fork_worker_process() noexcept { return __builtin_fork(); }
#endif

// One case as its definition registers it.
struct CaseDefinition {
  const char* qualified_name;  // of the naming function, as the compiler writes it
  Text identifier;
  Position position;
  bool benchmark;
  CaseMarks marks;
  bool unwinds;  // its file was compiled with exceptions
  void (*test)();
  void (*bench)(Bencher&);
  const CaseSupport* support;
  bool integration;  // its file was compiled for an integration-test executable
  int (*fork)() noexcept;  // how the run forks its workers; null: as it does itself
};

}  // namespace detail
}  // namespace suite

// The fork of the case's file, or null where the compiler has no fork of
// its own: the run then forks as it does itself.
#if __has_builtin(__builtin_fork)
#define SUITE_DETAIL_FORK &::suite::detail::fork_worker_process
#else
#define SUITE_DETAIL_FORK nullptr
#endif

// Whether the case's file is compiled with exceptions.
#if defined(__cpp_exceptions)
#define SUITE_DETAIL_UNWINDS true
#else
#define SUITE_DETAIL_UNWINDS false
#endif

// The CMake helper suite_add_tests(TARGET INTEGRATION) defines
// SUITE_INTEGRATION_TESTS for the executable's sources: their cases are timed
// against the integration band.
#if defined(SUITE_INTEGRATION_TESTS)
#define SUITE_DETAIL_INTEGRATION true
#else
#define SUITE_DETAIL_INTEGRATION false
#endif

// Defines the case's naming function and its definition, and puts a pointer
// to the definition into the section that the run reads the table from: no
// code runs at start-up to register a case. The naming function sits in an
// unnamed namespace of its own, which the case's name leaves out: Clang
// leaves an inline namespace out of __PRETTY_FUNCTION__ where the name that
// it directly holds is found without it, and an unnamed namespace has no
// name to find.
#define SUITE_DETAIL_REGISTER(identifier, benchmark, test, bench, ...)          \
  namespace {                                                                   \
  constexpr ::suite::detail::QualifiedName suite_name_##identifier() {          \
    return {__PRETTY_FUNCTION__};                                               \
  }                                                                             \
  }                                                                             \
  static constexpr ::suite::detail::CaseDefinition suite_definition_##identifier{ \
      suite_name_##identifier().text,                                           \
      #identifier,                                                              \
      SUITE_DETAIL_HERE,                                                        \
      benchmark,                                                                \
      ::suite::detail::case_marks(__VA_ARGS__),                                 \
      SUITE_DETAIL_UNWINDS,                                                     \
      test,                                                                     \
      bench,                                                                    \
      &::suite::detail::case_support,                                           \
      SUITE_DETAIL_INTEGRATION,                                                 \
      SUITE_DETAIL_FORK};                                                       \
  [[gnu::used, gnu::section("suite_cases")]] static const ::suite::detail::CaseDefinition* const \
      suite_entry_##identifier = &suite_definition_##identifier;

// SUITE_TEST and SUITE_BENCH: declares the case's body, registers it and
// begins its definition, which the braces after the macro complete.
#define SUITE_DETAIL_TEST(identifier, ...)                                      \
  static void suite_case_##identifier();                                        \
  SUITE_DETAIL_REGISTER(identifier, false, &suite_case_##identifier, nullptr,   \
                        __VA_ARGS__)                                            \
  static void suite_case_##identifier()
#define SUITE_DETAIL_BENCH(identifier, parameter, ...)                          \
  static void suite_case_##identifier(parameter);                               \
  SUITE_DETAIL_REGISTER(identifier, true, nullptr, &suite_case_##identifier,    \
                        __VA_ARGS__)                                            \
  static void suite_case_##identifier(parameter)
