/*
 * Checks the number texts: decimal over the whole unsigned range, fixed-point rounding to two
 * digits, and the shortest positional form of durations and edge values.
 */
#include "platform/number_format.hpp"

#include <cstdint>
#include <suite/suite.hpp>

#include "platform/clock.hpp"

namespace number_format {
using namespace suite;
namespace {

SUITE_TEST(decimal_covers_the_whole_unsigned_range) {
  std::string out;
  append_decimal(out, 0);
  out += ' ';
  append_decimal(out, 7);
  out += ' ';
  append_decimal(out, UINT64_MAX);
  SUITE_CHECK_EQ(out, "0 7 18446744073709551615");
}

SUITE_TEST(fixed_rounds_to_nearest_with_ties_to_even) {
  struct Case {
    double value;
    std::string_view text;
  };
  // As doubles, 0.005 lies just above and 0.995 just below, so neither is a tie. 1.125 and 1.375
  // are exact ties and round to the even digit. The largest unsigned value becomes 2^64 as a
  // double.
  const Case cases[] = {
      {0.0, "0.00"},       {0.000004306, "0.00"}, {0.005, "0.01"},
      {1.125, "1.12"},     {1.375, "1.38"},       {0.995, "0.99"},
      {120.0, "120.00"},   {18446744073709551615.0, "18446744073709551616.00"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_fixed(out, c.value, 2);
    SUITE_CHECK(out == c.text, c.value, " gave ", out, ", expected ", c.text);
  }
}

SUITE_TEST(shortest_is_positional_and_reads_back_exactly) {
  struct Case {
    double value;
    std::string text;
  };
  // The last case is the smallest subnormal, which needs 323 zeros after the point because no
  // exponent is allowed.
  const Case cases[] = {
      {Duration{0, 4306}.as_seconds(), "0.000004306"},
      {Duration{1, 500'000'000}.as_seconds(), "1.5"},
      {Duration{3, 0}.as_seconds(), "3"},
      {0.0, "0"},
      {Duration{0, 1}.as_seconds(), "0.000000001"},
      // 2^64: "18446744073709552000" is as short but further from the value.
      {Duration{UINT64_MAX, 0}.as_seconds(), "18446744073709551616"},
      {0.1 + 0.2, "0.30000000000000004"},
      {5e-324, "0." + std::string(323, '0') + "5"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_shortest(out, c.value);
    SUITE_CHECK(out == c.text, "expected ", c.text, ", got ", out);
  }
}

}  // namespace
}  // namespace number_format
