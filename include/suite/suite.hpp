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
// Threads whose failures fail their case: <suite/thread.hpp>.
//
// Text (a message's pieces, an attribute's reason) is a C string or any
// class that holds characters as std::string and std::string_view do: its
// data() and size() give them, and it has a traits_type. What is in
// suite::detail, and the SUITE_DETAIL_ macros, are the framework's own.

#if __cplusplus < 202002L
#error "<suite/suite.hpp> needs C++20 or later (-std=c++20 or -std=c++23)"
#endif

#include <cstdint>
#include <type_traits>

#include "detail/case_definition.hpp"
#include "detail/comparison.hpp"
#include "detail/failure.hpp"
#include "detail/throws.hpp"

// --- Cases ------------------------------------------------------------------

// SUITE_TEST(identifier [, attribute...]) { body }
//
// Defines a case. It passes when its body returns without a failure; it runs
// in a worker process, its output captured.
#define SUITE_TEST(identifier, ...) SUITE_DETAIL_TEST(identifier, __VA_ARGS__)

// SUITE_BENCH(identifier, suite::Bencher& parameter [, attribute...]) { body }
//
// Defines a benchmark, whose body hands the code to measure to the
// Bencher's iter(). Without --bench it runs as a test: the code runs once.
#define SUITE_BENCH(identifier, parameter, ...) \
  SUITE_DETAIL_BENCH(identifier, parameter, __VA_ARGS__)

// Attributes, in any order after the identifier. SUITE_IGNORE or
// SUITE_IGNORE("reason") leaves a case out of normal runs; SUITE_MUST_FAIL
// or SUITE_MUST_FAIL("text") makes a case pass exactly when it fails (with
// a message containing "text").
#define SUITE_IGNORE ::suite::detail::ignore_mark
#define SUITE_MUST_FAIL ::suite::detail::must_fail_mark

// --- Assertions and checks --------------------------------------------------
//
// An assertion that does not hold fails the case and ends it there; a check
// (SUITE_CHECK, SUITE_CHECK_EQ, ..., the same forms) fails the case and lets
// it go on. Each operand is evaluated once.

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
  SUITE_DETAIL_NEAR(Assertion, left, right, tolerance)
#define SUITE_CHECK_NEAR(left, right, tolerance) SUITE_DETAIL_NEAR(Check, left, right, tolerance)

// SUITE_ASSERT_THROWS(expression, Type) fails unless evaluating the
// expression throws an exception that `catch (const Type&)` catches, and
// is a copy of it: auto error = SUITE_ASSERT_THROWS(parse("@"), ParseError).
// Type may hold commas; an expression with a comma outside parentheses
// needs parentheses. Files compiled without exceptions cannot use them.
#define SUITE_ASSERT_THROWS(expression, ...) \
  SUITE_DETAIL_THROWS(assert_throws, #expression, #__VA_ARGS__, expression, __VA_ARGS__)
#define SUITE_CHECK_THROWS(expression, ...) \
  SUITE_DETAIL_THROWS(check_throws, #expression, #__VA_ARGS__, expression, __VA_ARGS__)

namespace suite {

// Fails the running case with the message that `first` and `rest` make, one
// after the other, reported at the caller's position: text as it is, a null
// C string as "nullptr", any other value as assertion messages show values.
// Outside a case it ends the program with a fatal error report.
template <typename... Rest>
[[noreturn]] void fatal(detail::FirstPiece first, const Rest&... rest) {
  const detail::Piece message[] = {first.piece, detail::piece_of(rest)...};
  detail::Assertion::fail(message, first.where);
}

// --- Benchmarks -------------------------------------------------------------

// Returns `value`, keeping the optimiser from removing the computation that
// produced it or from assuming anything about what it is.
template <typename T>
T black_box(T&& value) noexcept(std::is_nothrow_constructible_v<T, T&&>) {
  asm volatile("" : : "r"(&value) : "memory");
  return static_cast<T&&>(value);
}

// What a benchmark's body receives from the framework: it hands the code to
// measure to iter().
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

  // Not copied: the bytes set on a copy would never reach the report.
  Bencher(const Bencher&) = delete;
  Bencher& operator=(const Bencher&) = delete;

 private:
  friend struct detail::BencherFactory;

  // A bencher that measures with `measurement`, the run's own; null when
  // the benchmark runs as a test.
  explicit Bencher(void* measurement) noexcept : measurement_(measurement) {}

  // Runs batches of iterations through `batch` until the measurement is done.
  void run_batches(void* closure, void (*batch)(void* closure, std::uint64_t iterations));

  void* measurement_;
};

// --- Running ----------------------------------------------------------------

// Lists or runs the executable's cases as the command line `argv` asks and
// returns the exit status: 0, or 101 after a failure.
int run_main(int argc, char** argv);

}  // namespace suite
