#pragma once
// SUITE_ASSERT_THROWS and SUITE_CHECK_THROWS: what an expression throws.
// They need exceptions; in a file compiled without them they refuse to
// compile, and say why.

#if defined(__cpp_exceptions)

#include <type_traits>

#include "failure.hpp"
#include "message.hpp"
#include "position.hpp"
#include "text.hpp"

namespace suite::detail {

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

}  // namespace suite::detail

// Calls `check` (assert_throws or check_throws) with the expression and the
// texts that the macro took of it and of the type, as written.
#define SUITE_DETAIL_THROWS(check, expression_text, type_text, expression, ...) \
  ::suite::detail::check<__VA_ARGS__>(                                         \
      [&]() -> decltype(auto) { return (expression); },                        \
      "expected `" expression_text "` to throw " type_text ", it threw ")

#else

#define SUITE_DETAIL_THROWS(check, expression_text, type_text, expression, ...)   \
  [] {                                                                          \
    static_assert(false,                                                        \
                  "SUITE_ASSERT_THROWS and SUITE_CHECK_THROWS need exceptions, " \
                  "and this file is compiled without them (-fno-exceptions)");   \
  }()

#endif
