#pragma once
// The comparisons of SUITE_ASSERT_EQ and its kin, and of SUITE_ASSERT_NEAR:
// whether they hold, and the failure that shows both values when one does
// not.

#include <cstddef>
#include <type_traits>
#include <utility>

#include "failure.hpp"
#include "message.hpp"
#include "position.hpp"
#include "text.hpp"

namespace suite::detail {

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

// Whether `Left` and `Right` compare as texts: a C string with a C string
// or with a string-like class.
template <typename Left, typename Right>
inline constexpr bool compared_as_text_v =
    (is_c_string_v<Left> || is_c_string_v<Right>) && is_text_v<Left> && is_text_v<Right>;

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

}  // namespace suite::detail

#define SUITE_DETAIL_COMPARE(comparison, failing, left, right)                               \
  ::suite::detail::compare<::suite::detail::Comparison::comparison, ::suite::detail::failing>( \
      (left), (right))
#define SUITE_DETAIL_NEAR(failing, left, right, tolerance) \
  ::suite::detail::compare_near<::suite::detail::failing>((left), (right), (tolerance))
