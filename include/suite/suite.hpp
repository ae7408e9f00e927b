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

// Appends the value at `value` as assertion messages show it.
using ValueWriter = void (*)(ValueText& out, const void* value);

// A piece of a failure's message: a text as it is, or a value that a
// writer appends.
struct Piece {
  Text text{};
  const void* value = nullptr;
  ValueWriter write = nullptr;  // appends `value`; null for a text

  constexpr Piece(Text given) noexcept : text(given) {}
  constexpr Piece(const void* shown, ValueWriter writer) noexcept : value(shown), write(writer) {}
};

// The value at `value`, as messages show values.
template <typename T>
constexpr Piece shown(const T& value) noexcept {
  return {std::addressof(value), &append_erased_value<T>};
}

// A piece of a message as the caller gives it: text (a C string, a
// character array up to its first NUL, anything that converts to
// std::string_view) as it is, a null C string as "nullptr", and any other
// value as messages show values.
template <typename T>
constexpr Piece piece_of(const T& given) {
  if constexpr (is_c_string_v<T>) {
    if (is_null_c_string(given)) return Text("nullptr");
    return c_string_text(given);
  } else if constexpr (converts_to_string_view<T>()) {
    return Text(given);
  } else {
    return shown(given);
  }
}

// A failure's message: its pieces, one after the other.
struct Message {
  const Piece* pieces;
  std::size_t count;

  constexpr Message(const Piece& piece) noexcept : pieces(&piece), count(1) {}
  template <std::size_t Count>
  constexpr Message(const Piece (&all)[Count]) noexcept : pieces(all), count(Count) {}
};

// How an assertion, and suite::fatal, fail.
struct Assertion {
  // Fails the running case with `message` at `where`: the report is
  // written, and the case ends there. Outside a case, ends the program with
  // a fatal error report.
  [[noreturn]] static void fail(Message message, Position where);
};

// How a check fails.
struct Check {
  // Fails the running case with `message` at `where`: the report is
  // written, and the case goes on, to be reported failed when it ends.
  // Outside a case, ends the program with a fatal error report.
  static void fail(Message message, Position where);
};

// Fails the running case as `Failing` does, with the message that `pieces`
// make (see piece_of).
template <typename Failing, typename... Pieces>
void fail_with(Position where, const Pieces&... pieces) {
  const Piece message[] = {piece_of(pieces)...};
  Failing::fail(message, where);
}

// The first piece of suite::fatal's message, with the position of the call
// that it is an argument of.
struct FirstPiece {
  Piece piece;
  Position where;

  template <typename T>
  FirstPiece(const T& given, CallerPosition caller = CallerPosition::current())
      : piece(piece_of(given)), where(position_of(caller)) {}
};

}  // namespace detail

// Fails the running case with the message that `first` and `rest` make, one
// after the other, reported at the caller's position: text (string
// literals, C strings, character arrays, std::string, std::string_view) as
// it is, a null C string as "nullptr", any other value as assertion
// messages show values. Outside a case it ends the program with a fatal
// error report.
template <typename... Rest>
[[noreturn]] void fatal(detail::FirstPiece first, const Rest&... rest) {
  const detail::Piece message[] = {first.piece, detail::piece_of(rest)...};
  detail::Assertion::fail(message, first.where);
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
#if __has_builtin(__builtin_fork)
// Forks the process, as the run does to start a worker. Compiled in the file
// of the cases, so that a build that counts their lines for coverage (GCC's
// --coverage) counts this fork too: the worker starts from counts of zero
// instead of counting again what the run counted before it.
inline int fork_worker_process() noexcept { return __builtin_fork(); }
#define SUITE_DETAIL_FORK &::suite::detail::fork_worker_process
#else
#define SUITE_DETAIL_FORK nullptr
#endif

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

// The comparisons of SUITE_ASSERT_EQ and its kin.
enum class Comparison : unsigned char {
  equal,
  not_equal,
  less,
  less_equal,
  greater,
  greater_equal,
};

// The opening of a failed comparison's message, by Comparison.
inline constexpr Text kComparisonOpenings[] = {
    "assertion `left == right` failed\n  left: ", "assertion `left != right` failed\n  left: ",
    "assertion `left < right` failed\n  left: ",  "assertion `left <= right` failed\n  left: ",
    "assertion `left > right` failed\n  left: ",  "assertion `left >= right` failed\n  left: ",
};

// Which orders of left and right satisfy a comparison, by Comparison.
struct SatisfyingOrders {
  bool less;
  bool equal;
  bool greater;
};
inline constexpr SatisfyingOrders kSatisfyingOrders[] = {
    {false, true, false}, {true, false, true}, {true, false, false},
    {true, true, false},  {false, false, true}, {false, true, true},
};

// Whether `order` (negative, zero or positive as left is less than, equal
// to or greater than right) satisfies `comparison`.
constexpr bool order_satisfies(Comparison comparison, int order) noexcept {
  const SatisfyingOrders& satisfying = kSatisfyingOrders[static_cast<unsigned char>(comparison)];
  return order < 0 ? satisfying.less : order == 0 ? satisfying.equal : satisfying.greater;
}

template <typename T>
inline constexpr bool is_plain_integer_v =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !is_character_v<T>;

// The order of two integers by their values, whatever their types.
template <typename Left, typename Right>
constexpr int integer_order(Left left, Right right) noexcept {
  return std::cmp_equal(left, right) ? 0 : std::cmp_less(left, right) ? -1 : 1;
}

// Text to compare by its characters: a C string, or what converts to
// std::string_view.
template <typename T>
inline constexpr bool is_text_v = is_c_string_v<T> || converts_to_string_view<T>();

// Whether `Left` and `Right` compare as texts: a C string with a C string
// or with what converts to std::string_view.
template <typename Left, typename Right>
inline constexpr bool compared_as_text_v =
    (is_c_string_v<Left> || is_c_string_v<Right>) && is_text_v<Left> && is_text_v<Right>;

// The characters of `text`, which is not a null C string.
template <typename T>
constexpr Text text_of(const T& text) {
  if constexpr (is_c_string_v<T>) {
    return c_string_text(text);
  } else {
    return Text(text);
  }
}

// The order of two texts: by their bytes taken as unsigned, a text before
// the longer ones that it begins; a null C string before any text.
template <typename Left, typename Right>
constexpr int text_order(const Left& left, const Right& right) {
  const bool left_null = is_null_c_string(left);
  const bool right_null = is_null_c_string(right);
  if (left_null || right_null) return int{right_null} - int{left_null};
  const Text left_text = text_of(left);
  const Text right_text = text_of(right);
  const std::size_t common = left_text.size < right_text.size ? left_text.size : right_text.size;
  const int bytes = common == 0 ? 0 : __builtin_memcmp(left_text.data, right_text.data, common);
  if (bytes != 0) return bytes;
  return left_text.size < right_text.size ? -1 : left_text.size > right_text.size ? 1 : 0;
}

// Whether `left` and `right` satisfy the operator of `comparison` itself.
template <Comparison comparison, typename Left, typename Right>
constexpr bool operator_holds(const Left& left, const Right& right) {
  if constexpr (comparison == Comparison::equal) {
    const bool holds(left == right);
    return holds;
  } else if constexpr (comparison == Comparison::not_equal) {
    const bool holds(left != right);
    return holds;
  } else if constexpr (comparison == Comparison::less) {
    const bool holds(left < right);
    return holds;
  } else if constexpr (comparison == Comparison::less_equal) {
    const bool holds(left <= right);
    return holds;
  } else if constexpr (comparison == Comparison::greater) {
    const bool holds(left > right);
    return holds;
  } else {
    const bool holds(left >= right);
    return holds;
  }
}

// Whether `comparison` holds between `left` and `right`: integers compare
// by value whatever their types, C strings by their text (a null one equal
// only to another), everything else with the operator itself.
template <Comparison comparison, typename Left, typename Right>
constexpr bool holds(const Left& left, const Right& right) {
  if constexpr (is_plain_integer_v<Left> && is_plain_integer_v<Right>) {
    return order_satisfies(comparison, integer_order(left, right));
  } else if constexpr (compared_as_text_v<Left, Right>) {
    return order_satisfies(comparison, text_order(left, right));
  } else {
    return operator_holds<comparison>(left, right);
  }
}

// Fails as `Failing` does for a `comparison` that did not hold, showing
// both values. Kept out of line, with the position not yet taken apart, so
// that compare() stays small enough to inline: a comparison that holds
// costs its operator, and one of constants nothing.
template <Comparison comparison, typename Failing, typename Left, typename Right>
[[gnu::noinline]] void fail_comparison(const Left& left, const Right& right,
                                       CallerPosition where) {
  const Piece message[] = {kComparisonOpenings[static_cast<unsigned char>(comparison)],
                           shown(left), Text("\n right: "), shown(right)};
  Failing::fail(message, position_of(where));
}

// What SUITE_ASSERT_EQ and its kin call: fails as `Failing` does, showing
// both values, unless `comparison` holds between `left` and `right`.
template <Comparison comparison, typename Failing, typename Left, typename Right>
void compare(const Left& left, const Right& right,
             CallerPosition where = CallerPosition::current()) {
  if (!holds<comparison>(left, right)) fail_comparison<comparison, Failing>(left, right, where);
}

// Whether `left` and `right` differ by at most `tolerance`; never when one
// is NaN. Equal infinities differ by nothing.
template <typename Number>
constexpr bool near(Number left, Number right, Number tolerance) noexcept {
  const Number difference = left == right ? Number{} : left > right ? left - right : right - left;
  return difference <= tolerance;
}

// Fails as `Failing` does for numbers that were not near, showing them;
// out of line, as fail_comparison is.
template <typename Failing, typename Left, typename Right, typename Tolerance>
[[gnu::noinline]] void fail_near(const Left& left, const Right& right, const Tolerance& tolerance,
                                 CallerPosition where) {
  const Piece message[] = {Text("assertion `|left - right| <= tolerance` failed\n     left: "),
                           shown(left),      Text("\n    right: "),
                           shown(right),     Text("\ntolerance: "),
                           shown(tolerance)};
  Failing::fail(message, position_of(where));
}

// What SUITE_ASSERT_NEAR and SUITE_CHECK_NEAR call: fails as `Failing`
// does, showing the three values, unless `left` and `right` differ by at
// most `tolerance`. They are compared as their common type, at least double.
template <typename Failing, typename Left, typename Right, typename Tolerance>
void compare_near(const Left& left, const Right& right, const Tolerance& tolerance,
                  CallerPosition where = CallerPosition::current()) {
  static_assert(std::is_arithmetic_v<Left> && std::is_arithmetic_v<Right> &&
                    std::is_arithmetic_v<Tolerance>,
                "SUITE_ASSERT_NEAR and SUITE_CHECK_NEAR take numbers");
  using Number = std::common_type_t<Left, Right, Tolerance, double>;
  if (!near(converted<Number>(left), converted<Number>(right), converted<Number>(tolerance))) {
    fail_near<Failing>(left, right, tolerance, where);
  }
}

// Thrown to end the body of a case that failed; the failure is reported
// and recorded already.
struct CaseFailure {};

#if defined(__cpp_exceptions)

// Appends the type of the exception being handled, and what() of a
// std::exception: "std::out_of_range: vector::at".
void append_current_exception(ValueText& out, const void* unused);

// Evaluates what `evaluate` does, leaving its value unused.
template <typename Evaluation>
void evaluate_discarding(const Evaluation& evaluate) {
  if constexpr (std::is_void_v<decltype(evaluate())>) {
    evaluate();
  } else {
    [[maybe_unused]] auto&& value = evaluate();
  }
}

// What SUITE_ASSERT_THROWS calls: returns a copy of the `Type` that
// `evaluate` throws (nothing, when a `Type` cannot be copied); fails the
// case with `opening` ("expected `...` to throw ..., it threw ") and what
// it threw instead.
template <typename Type, typename Evaluation>
auto assert_throws(const Evaluation& evaluate, Text opening,
                   CallerPosition where = CallerPosition::current()) {
  try {
    evaluate_discarding(evaluate);
  } catch (const CaseFailure&) {
    throw;
  } catch (const Type& caught) {
    if constexpr (std::is_copy_constructible_v<Type>) {
      return caught;
    } else {
      return;
    }
  } catch (...) {
    const Piece message[] = {opening, Piece(nullptr, &append_current_exception)};
    Assertion::fail(message, position_of(where));
  }
  const Piece message[] = {opening, Text("nothing")};
  Assertion::fail(message, position_of(where));
}

// What SUITE_CHECK_THROWS calls: fails as a check does, with `opening` and
// what `evaluate` threw instead, unless it throws a `Type`.
template <typename Type, typename Evaluation>
void check_throws(const Evaluation& evaluate, Text opening,
                  CallerPosition where = CallerPosition::current()) {
  try {
    evaluate_discarding(evaluate);
  } catch (const CaseFailure&) {
    throw;
  } catch (const Type&) {
    return;
  } catch (...) {
    const Piece message[] = {opening, Piece(nullptr, &append_current_exception)};
    return Check::fail(message, position_of(where));
  }
  const Piece message[] = {opening, Text("nothing")};
  Check::fail(message, position_of(where));
}

#endif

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
      ::suite::detail::position_of(::suite::detail::CallerPosition::current()), \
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

// Assertions and checks. An assertion that does not hold fails the case and
// ends it there; a check (SUITE_CHECK, SUITE_CHECK_EQ, ..., the same forms)
// fails the case and lets it go on. Each operand is evaluated once.
//
// SUITE_ASSERT(condition) fails with "assertion failed: {condition}", the
// condition as written; SUITE_ASSERT(condition, pieces...) with the message
// that the pieces make, as suite::fatal's do. Wrap a condition that holds a
// comma outside parentheses in parentheses.
#define SUITE_ASSERT(condition, ...) \
  SUITE_DETAIL_CONDITION(Assertion, condition, #condition __VA_OPT__(, ) __VA_ARGS__)
#define SUITE_CHECK(condition, ...) \
  SUITE_DETAIL_CONDITION(Check, condition, #condition __VA_OPT__(, ) __VA_ARGS__)

// SUITE_ASSERT_EQ(left, right) fails, showing both values, unless
// left == right; _NE, _LT, _LE, _GT and _GE likewise with !=, <, <=, > and
// >=. Integers compare by value whatever their types, C strings by their
// text.
#define SUITE_ASSERT_EQ(left, right) SUITE_DETAIL_COMPARE(equal, Assertion, left, right)
#define SUITE_ASSERT_NE(left, right) SUITE_DETAIL_COMPARE(not_equal, Assertion, left, right)
#define SUITE_ASSERT_LT(left, right) SUITE_DETAIL_COMPARE(less, Assertion, left, right)
#define SUITE_ASSERT_LE(left, right) SUITE_DETAIL_COMPARE(less_equal, Assertion, left, right)
#define SUITE_ASSERT_GT(left, right) SUITE_DETAIL_COMPARE(greater, Assertion, left, right)
#define SUITE_ASSERT_GE(left, right) SUITE_DETAIL_COMPARE(greater_equal, Assertion, left, right)
#define SUITE_CHECK_EQ(left, right) SUITE_DETAIL_COMPARE(equal, Check, left, right)
#define SUITE_CHECK_NE(left, right) SUITE_DETAIL_COMPARE(not_equal, Check, left, right)
#define SUITE_CHECK_LT(left, right) SUITE_DETAIL_COMPARE(less, Check, left, right)
#define SUITE_CHECK_LE(left, right) SUITE_DETAIL_COMPARE(less_equal, Check, left, right)
#define SUITE_CHECK_GT(left, right) SUITE_DETAIL_COMPARE(greater, Check, left, right)
#define SUITE_CHECK_GE(left, right) SUITE_DETAIL_COMPARE(greater_equal, Check, left, right)

// SUITE_ASSERT_NEAR(left, right, tolerance) fails, showing the three
// numbers, unless |left - right| <= tolerance; a NaN is near nothing.
#define SUITE_ASSERT_NEAR(left, right, tolerance) \
  ::suite::detail::compare_near<::suite::detail::Assertion>((left), (right), (tolerance))
#define SUITE_CHECK_NEAR(left, right, tolerance) \
  ::suite::detail::compare_near<::suite::detail::Check>((left), (right), (tolerance))

// SUITE_ASSERT_THROWS(expression, Type) fails unless evaluating the
// expression throws an exception that `catch (const Type&)` catches, and
// is a copy of it: auto error = SUITE_ASSERT_THROWS(parse("@"), ParseError).
// Type may hold commas; an expression with a comma outside parentheses
// needs parentheses. Files compiled without exceptions cannot use them.
#if defined(__cpp_exceptions)
#define SUITE_ASSERT_THROWS(expression, ...)                           \
  ::suite::detail::assert_throws<__VA_ARGS__>(                         \
      [&]() -> decltype(auto) { return (expression); },                \
      "expected `" #expression "` to throw " #__VA_ARGS__ ", it threw ")
#define SUITE_CHECK_THROWS(expression, ...)                            \
  ::suite::detail::check_throws<__VA_ARGS__>(                          \
      [&]() -> decltype(auto) { return (expression); },                \
      "expected `" #expression "` to throw " #__VA_ARGS__ ", it threw ")
#else
#define SUITE_ASSERT_THROWS(expression, ...) SUITE_DETAIL_NEEDS_EXCEPTIONS
#define SUITE_CHECK_THROWS(expression, ...) SUITE_DETAIL_NEEDS_EXCEPTIONS
#define SUITE_DETAIL_NEEDS_EXCEPTIONS                                         \
  [] {                                                                        \
    static_assert(false,                                                      \
                  "SUITE_ASSERT_THROWS and SUITE_CHECK_THROWS need exceptions, " \
                  "and this file is compiled without them (-fno-exceptions)");   \
  }()
#endif

// The condition forms. SUITE_ASSERT and SUITE_CHECK take the condition's
// text themselves, before its macros are expanded. The message is the
// pieces when there are any, else "assertion failed: " and that text.
#define SUITE_DETAIL_CONDITION(failing, condition, text, ...)                    \
  ((condition) ? void()                                                          \
               : SUITE_DETAIL_FIRST(__VA_OPT__(SUITE_DETAIL_FAIL_WITH_PIECES, )   \
                                        SUITE_DETAIL_FAIL_WITH_TEXT)(             \
                     failing, text __VA_OPT__(, ) __VA_ARGS__))
#define SUITE_DETAIL_FIRST(first, ...) first
#define SUITE_DETAIL_FAIL_WITH_TEXT(failing, text)                                    \
  ::suite::detail::failing::fail(::suite::detail::Piece("assertion failed: " text), \
                                 SUITE_DETAIL_HERE)
#define SUITE_DETAIL_FAIL_WITH_PIECES(failing, text, ...) \
  ::suite::detail::fail_with<::suite::detail::failing>(SUITE_DETAIL_HERE, __VA_ARGS__)
#define SUITE_DETAIL_HERE ::suite::detail::position_of(::suite::detail::CallerPosition::current())

#define SUITE_DETAIL_COMPARE(comparison, failing, left, right)                               \
  ::suite::detail::compare<::suite::detail::Comparison::comparison, ::suite::detail::failing>( \
      (left), (right))
