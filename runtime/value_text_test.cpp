#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <suite/suite.hpp>
#include <tuple>
#include <vector>

#include "runtime/framework_text.hpp"

namespace value_fixture {

enum class Colour : std::uint8_t { red = 3 };
enum Plain { first = -2 };

struct Streamed {
  int value;
};
std::ostream& operator<<(std::ostream& stream, const Streamed& streamed) {
  return stream << "Streamed{" << streamed.value << "}";
}

struct Opaque {
  char bytes[12];
};

}  // namespace value_fixture

namespace suite::detail {
namespace {

// `value` as assertion messages show it.
template <typename T>
std::string value_text(const T& value) {
  ValueText out;
  append_value(out, value);
  return out.text;
}

TEST(ValueText, ShowsValuesAsCxxUsersWriteThem) {
  const int number = 5;
  const char text[] = "in an array";
  const char unterminated[3] = {'a', 'b', 'c'};
  const char* null_text = nullptr;
  EXPECT_EQ(value_text(42), "42");
  EXPECT_EQ(value_text(-7L), "-7");
  EXPECT_EQ(value_text(std::numeric_limits<long long>::min()), "-9223372036854775808");
  EXPECT_EQ(value_text(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(value_text(static_cast<unsigned char>(200)), "200");
  EXPECT_EQ(value_text(0.1), "0.1");
  EXPECT_EQ(value_text(0.1f), "0.1");
  EXPECT_EQ(value_text(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(value_text(1e300), "1e+300");
  EXPECT_EQ(value_text(2.0), "2");
  EXPECT_EQ(value_text(true), "true");
  EXPECT_EQ(value_text('x'), "'x'");
  EXPECT_EQ(value_text('\''), "'\\''");
  EXPECT_EQ(value_text('\n'), "'\\n'");
  EXPECT_EQ(value_text('\xff'), "'\\xff'");
  EXPECT_EQ(value_text(U'\u00e9'), "'\xc3\xa9'");
  EXPECT_EQ(value_text(static_cast<char32_t>(0xd800)), "'\\u{d800}'");
  EXPECT_EQ(value_text("literal \"q\"\t\x7f"), "\"literal \\\"q\\\"\\t\\u007f\"");
  EXPECT_EQ(value_text(text), "\"in an array\"");
  EXPECT_EQ(value_text(unterminated), "\"abc\"");
  EXPECT_EQ(value_text(null_text), "nullptr");
  EXPECT_EQ(value_text(std::string("string")), "\"string\"");
  EXPECT_EQ(value_text(std::string_view("view")), "\"view\"");
  EXPECT_EQ(value_text(nullptr), "nullptr");
  EXPECT_EQ(value_text(static_cast<const int*>(nullptr)), "nullptr");
  EXPECT_TRUE(value_text(&number).starts_with("0x"));
  EXPECT_EQ(value_text(value_fixture::Colour::red), "3");
  EXPECT_EQ(value_text(value_fixture::first), "-2");
  EXPECT_EQ(value_text(std::vector<int>{1, 2, 3}), "[1, 2, 3]");
  EXPECT_EQ(value_text(std::vector<std::string>{}), "[]");
  EXPECT_EQ(value_text(std::vector<std::vector<char>>{{'a'}, {}}), "[['a'], []]");
  EXPECT_EQ(value_text(std::optional<int>(4)), "4");
  EXPECT_EQ(value_text(std::optional<int>()), "nullopt");
  EXPECT_EQ(value_text(std::pair(1, "one")), "(1, \"one\")");
  EXPECT_EQ(value_text(std::tuple<>()), "()");
  EXPECT_EQ(value_text(std::map<int, bool>{{1, true}}), "[(1, true)]");
  EXPECT_EQ(value_text(value_fixture::Streamed{9}), "Streamed{9}");
  EXPECT_EQ(value_text(value_fixture::Opaque{}), "<12-byte object>");
}

TEST(ValueText, ComparisonsTakeIntegersByValueAndCStringsByText) {
  EXPECT_TRUE(values_equal(std::size_t{3}, 3));
  EXPECT_FALSE(values_equal(-1, std::numeric_limits<unsigned int>::max()));
  const char first[] = "same";
  const char* second = "same";
  EXPECT_TRUE(values_equal(first, std::string(second).c_str()));
  EXPECT_TRUE(values_equal(std::string("same"), second));
  EXPECT_FALSE(values_equal(1.0, 1.5));
}

}  // namespace
}  // namespace suite::detail
