#pragma once
// Test cases and benchmarks for the suite test framework.
//
//   #include <suite/suite.hpp>
//
//   namespace parser {
//   SUITE_TEST(rejects_empty_input) { SUITE_ASSERT(!parse("").has_value()); }
//   SUITE_TEST(needs_network, SUITE_IGNORE("no network here")) { ... }
//   SUITE_TEST(stops_on_bad_token, SUITE_MUST_FAIL("unexpected '@'")) { parse_or_fail("@"); }
//   SUITE_BENCH(parse_large, suite::Bencher& bencher) { bencher.iter([&] { return parse(text); }); }
//   }  // namespace parser
//
// A case is named after the namespaces around it: parser::rejects_empty_input.
// Link the CMake target suite::main for a main function that runs the cases,
// or suite::suite and return suite::run_main(argc, argv) from your own.

#if __cplusplus < 202002L
#error "<suite/suite.hpp> needs C++20 or later (-std=c++20 or -std=c++23)"
#endif

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#if !__has_builtin(__builtin_COLUMN)
#include <source_location>
#endif

#include "suite/value_text.hpp"

namespace suite {

class Bencher;

namespace detail {

// A position in the source, as the framework's functions take it.
struct Position {
  const char* file;
  unsigned int line;
  unsigned int column;
};

#if __has_builtin(__builtin_COLUMN)
// The position of the expression that calls current(), as a default
// argument takes it.
struct CallerPosition {
  Position position;
  static constexpr CallerPosition current(const char* file = __builtin_FILE(),
                                          unsigned int line = __builtin_LINE(),
                                          unsigned int column = __builtin_COLUMN()) noexcept {
    return {{file, line, column}};
  }
};
constexpr Position position_of(const CallerPosition& where) noexcept { return where.position; }
#else
using CallerPosition = std::source_location;
constexpr Position position_of(const std::source_location& where) noexcept {
  return {where.file_name(), where.line(), where.column()};
}
#endif

// Fails the running case with `message` at `where`; outside a case, ends the
// program with a fatal error report.
[[noreturn]] void fail(Text message, Position where);

}  // namespace detail

// Fails the running case with `message`, reported at the caller's position.
// Outside a case it ends the program with a fatal error report.
[[noreturn]] inline void fatal(detail::Text message,
                               detail::CallerPosition where = detail::CallerPosition::current()) {
  detail::fail(message, detail::position_of(where));
}

// Returns `value`, keeping the optimiser from removing the computation that
// produced it or from assuming anything about what it is.
template <typename T>
T black_box(T&& value) noexcept(std::is_nothrow_constructible_v<T, T&&>) {
  asm volatile("" : : "r"(&value) : "memory");
  return static_cast<T&&>(value);
}

// What a benchmark's body receives: it hands the code to measure to iter().
class Bencher {
 public:
  // Bytes that one iteration handles; when set, reports show MB/s.
  std::uint64_t bytes = 0;

  // Runs `closure` as often as measuring it takes (once when benchmarks are
  // run as tests); its result goes through black_box.
  template <typename Closure>
  void iter(Closure&& closure) {
    run_batches(&closure, [](void* erased, std::uint64_t iterations) {
      auto& code = *static_cast<std::remove_reference_t<Closure>*>(erased);
      for (; iterations > 0; --iterations) {
        if constexpr (std::is_void_v<decltype(code())>) {
          code();
        } else {
          black_box(code());
        }
      }
    });
  }

  // A bencher for the run to measure with; `measurement` is the run's own.
  explicit Bencher(void* measurement) noexcept : measurement_(measurement) {}

 private:
  // Runs batches of iterations through `batch` until the measurement is done.
  void run_batches(void* closure, void (*batch)(void* closure, std::uint64_t iterations));

  void* measurement_;
};

namespace detail {

// What a thread started by a case takes over from the starting thread: the
// case it works for and that case's captured output.
class ThreadInheritance {
 public:
  // What the calling thread hands down.
  static ThreadInheritance from_current_thread();
  ThreadInheritance(ThreadInheritance&& other) noexcept
      : parts_(std::exchange(other.parts_, nullptr)) {}
  ThreadInheritance& operator=(ThreadInheritance&&) = delete;
  ~ThreadInheritance();

  // Takes it over in the calling (new) thread.
  void adopt() const;

 private:
  explicit ThreadInheritance(void* parts) noexcept : parts_(parts) {}
  void* parts_;
};

// Fails the case that the calling thread works for with the exception being
// handled; called from a catch block of a thread started by a case.
void fail_with_current_exception() noexcept;

}  // namespace detail

// Starts a std::thread running `callable(arguments...)` that shares the
// starting case's captured output; a failure in it fails that case. Returns
// the std::thread, which the calling file defines by including <thread>.
template <typename Callable, typename... Arguments>
auto start_thread(Callable&& callable, Arguments&&... arguments) {
  using Thread = typename detail::Deferred<std::thread, Callable>::type;
  static_assert(requires { sizeof(Thread); }, "suite::start_thread needs #include <thread>");
  return Thread(
      [inheritance = detail::ThreadInheritance::from_current_thread()](
          auto&& code, auto&&... values) {
        inheritance.adopt();
#if defined(__cpp_exceptions)
        try {
          static_cast<decltype(code)>(code)(static_cast<decltype(values)>(values)...);
        } catch (...) {
          detail::fail_with_current_exception();
        }
#else
        static_cast<decltype(code)>(code)(static_cast<decltype(values)>(values)...);
#endif
      },
      std::forward<Callable>(callable), std::forward<Arguments>(arguments)...);
}

// Lists or runs the executable's cases as the command line `argv` asks and
// returns the exit status: 0, or 101 after a failure.
int run_main(int argc, char** argv);

namespace detail {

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
};

// The binary operators of the comparison assertions.
enum class Comparison : unsigned char { equal, not_equal };

// Appends the value at `value` as assertion messages show it.
using ValueWriter = void (*)(ValueText& out, const void* value);

// Fails the running case for a comparison that did not hold between the
// values at `left` and `right`, which `write_left` and `write_right` show.
[[noreturn]] void fail_comparison(Comparison comparison, const void* left, ValueWriter write_left,
                                  const void* right, ValueWriter write_right, Position where);

template <typename T>
inline constexpr bool is_plain_integer_v =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !is_character_v<T>;

// `left == right`; integers compare by value whatever their types, and C
// strings by their text.
template <typename Left, typename Right>
constexpr bool values_equal(const Left& left, const Right& right) {
  if constexpr (is_plain_integer_v<Left> && is_plain_integer_v<Right>) {
    return std::cmp_equal(left, right);
  } else if constexpr (is_c_string_v<Left> && is_c_string_v<Right>) {
    return same_text(c_string_text(left), c_string_text(right));
  } else {
    return static_cast<bool>(left == right);
  }
}

template <typename Left, typename Right>
void assert_equal(const Left& left, const Right& right,
                  CallerPosition where = CallerPosition::current()) {
  if (!values_equal(left, right)) {
    fail_comparison(Comparison::equal, std::addressof(left), &append_erased_value<Left>,
                    std::addressof(right), &append_erased_value<Right>, position_of(where));
  }
}

template <typename Left, typename Right>
void assert_not_equal(const Left& left, const Right& right,
                      CallerPosition where = CallerPosition::current()) {
  if (values_equal(left, right)) {
    fail_comparison(Comparison::not_equal, std::addressof(left), &append_erased_value<Left>,
                    std::addressof(right), &append_erased_value<Right>, position_of(where));
  }
}

}  // namespace detail
}  // namespace suite

// Case attributes: SUITE_IGNORE or SUITE_IGNORE("reason") leaves a case out
// of normal runs; SUITE_MUST_FAIL or SUITE_MUST_FAIL("text") makes a case
// pass exactly when it fails (with a message containing "text").
#define SUITE_IGNORE ::suite::detail::ignore_mark
#define SUITE_MUST_FAIL ::suite::detail::must_fail_mark

// SUITE_TEST(identifier [, attribute...]) { body }
#define SUITE_TEST(identifier, ...)                                             \
  static void suite_case_##identifier();                                        \
  SUITE_DETAIL_REGISTER(identifier, false, &suite_case_##identifier, nullptr,   \
                        __VA_ARGS__)                                            \
  static void suite_case_##identifier()

// SUITE_BENCH(identifier, suite::Bencher& parameter [, attribute...]) { body }
#define SUITE_BENCH(identifier, parameter, ...)                                 \
  static void suite_case_##identifier(parameter);                               \
  SUITE_DETAIL_REGISTER(identifier, true, nullptr, &suite_case_##identifier,    \
                        __VA_ARGS__)                                            \
  static void suite_case_##identifier(parameter)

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
// code runs at start-up to register a case.
#define SUITE_DETAIL_REGISTER(identifier, benchmark, test, bench, ...)          \
  static constexpr ::suite::detail::QualifiedName suite_name_##identifier() {   \
    return {__PRETTY_FUNCTION__};                                               \
  }                                                                             \
  static constexpr ::suite::detail::CaseDefinition suite_definition_##identifier{ \
      suite_name_##identifier().text,                                           \
      #identifier,                                                              \
      ::suite::detail::position_of(::suite::detail::CallerPosition::current()), \
      benchmark,                                                                \
      ::suite::detail::case_marks(__VA_ARGS__),                                 \
      SUITE_DETAIL_UNWINDS,                                                     \
      test,                                                                     \
      bench,                                                                    \
      &::suite::detail::case_support,                                           \
      SUITE_DETAIL_INTEGRATION};                                                \
  [[gnu::used, gnu::section("suite_cases")]] static const ::suite::detail::CaseDefinition* const \
      suite_entry_##identifier = &suite_definition_##identifier;

// SUITE_ASSERT(condition) fails with "assertion failed: {condition}";
// SUITE_ASSERT(condition, message) fails with `message`. Wrap a condition
// that holds a comma outside parentheses in parentheses.
#define SUITE_ASSERT(...)                                                       \
  SUITE_DETAIL_PICK_ASSERT(__VA_ARGS__, SUITE_DETAIL_ASSERT_WITH_MESSAGE,       \
                           SUITE_DETAIL_ASSERT_CONDITION, unused)(__VA_ARGS__)
#define SUITE_DETAIL_PICK_ASSERT(condition, message, chosen, ...) chosen
#define SUITE_DETAIL_ASSERT_CONDITION(condition) \
  (static_cast<bool>(condition) ? void() : ::suite::fatal("assertion failed: " #condition))
#define SUITE_DETAIL_ASSERT_WITH_MESSAGE(condition, message) \
  (static_cast<bool>(condition) ? void() : ::suite::fatal(message))

// Fail, showing both values, unless left == right (left != right).
#define SUITE_ASSERT_EQ(left, right) ::suite::detail::assert_equal((left), (right))
#define SUITE_ASSERT_NE(left, right) ::suite::detail::assert_not_equal((left), (right))
