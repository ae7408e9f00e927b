/*
 * Tests which inputs parse_number accepts and the values it gives, and, for rejected inputs, the
 * reason text that number_error_text returns.
 */
#include "command_line/number_rule.hpp"

#include <string>
#include <suite/suite.hpp>

namespace number_rule {
using namespace suite;
namespace {

SUITE_TEST(accepts_an_optional_plus_and_digits_with_leading_zeros) {
  struct Case {
    std::string_view text;
    std::uint64_t value;
  };
  // Leading zeros do not count toward overflow: 23 digits, three of them leading zeros, still give
  // UINT64_MAX.
  const Case cases[] = {{"0", 0}, {"+0", 0}, {"000", 0}, {"+4", 4}, {"007", 7},
                        {"18446744073709551615", UINT64_MAX},
                        {"00018446744073709551615", UINT64_MAX}};
  for (const Case& c : cases) {
    const auto result = parse_number(c.text);
    // When a result is wrong, the message shows either the parsed number or, if parsing failed,
    // its reason text.
    SUITE_CHECK(result == c.value, "\"", c.text, "\" gave ",
                result ? std::to_string(*result) : std::string(number_error_text(result.error())),
                ", expected ", c.value);
  }
}

SUITE_TEST(rejects_with_the_reason_text) {
  struct Case {
    std::string_view text;
    std::string_view reason;
  };
  // Only empty input has a reason of its own. Signs, spaces, hex prefixes and non-ASCII digits all
  // share the invalid-digit text, and one past UINT64_MAX gives the too-large text.
  const Case cases[] = {
      {"", "cannot parse integer from empty string"},
      {"+", "invalid digit found in string"},
      {"-", "invalid digit found in string"},
      {"-1", "invalid digit found in string"},
      {"++1", "invalid digit found in string"},
      {" 1", "invalid digit found in string"},
      {"1 ", "invalid digit found in string"},
      {"0x10", "invalid digit found in string"},
      {"\xD9\xA3", "invalid digit found in string"},  // a non-ASCII digit
      {"18446744073709551616", "number too large to fit in target type"},
      {"99999999999999999999999", "number too large to fit in target type"},
  };
  for (const Case& c : cases) {
    const auto result = parse_number(c.text);
    // The next line reads result.error(), which needs a failed result. When parsing wrongly
    // succeeds, the message prints the number that was parsed.
    SUITE_ASSERT(!result, "\"", c.text, "\" gave ", *result);
    const std::string_view reason = number_error_text(result.error());
    SUITE_CHECK(reason == c.reason, "\"", c.text, "\" gave ", reason, ", expected ", c.reason);
  }
}

}  // namespace
}  // namespace number_rule
