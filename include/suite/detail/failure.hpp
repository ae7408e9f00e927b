#pragma once
// How a case fails: an assertion ends it, a check lets it go on.

#include "message.hpp"
#include "position.hpp"

namespace suite::detail {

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

// Thrown to end the body of a case that failed; the failure is reported
// and recorded already.
struct CaseFailure {};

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

}  // namespace suite::detail

// SUITE_ASSERT and SUITE_CHECK, which take the condition's text themselves,
// before its macros are expanded. The message is the pieces when there are
// any, else "assertion failed: " and that text.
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
