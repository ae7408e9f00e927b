#include <cstdint>
#include <filesystem>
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

TEST(ValueText, APathIsShownAsTheStringItIsNotAsItsParts) {
  // A path's parts are paths themselves: shown part by part, a path never ends.
  EXPECT_EQ(value_text(std::filesystem::path("dir/file.txt")), "\"dir/file.txt\"");
  EXPECT_EQ(value_text(std::vector<std::filesystem::path>{"a", "b/c"}), "[\"a\", \"b/c\"]");
}

TEST(ValueText, ComparisonsTakeIntegersByValueAndCStringsByText) {
  const char first[] = "same";
  const char* second = "same";
  const char* null_text = nullptr;
  const char* other_null = nullptr;
  const std::pair<bool, const char*> expectations[] = {
      {holds<Comparison::equal>(std::size_t{3}, 3), "3 == 3 of two types"},
      {!holds<Comparison::equal>(-1, std::numeric_limits<unsigned int>::max()), "-1 != UINT_MAX"},
      {holds<Comparison::less>(-1, std::size_t{0}), "-1 < 0u"},
      {holds<Comparison::greater_equal>(std::uint64_t{5}, -5LL), "5u >= -5"},
      {holds<Comparison::equal>(first, std::string(second).c_str()), "array == pointer"},
      {holds<Comparison::equal>(std::string("same"), second), "string == C string"},
      {holds<Comparison::less>("abc", "abd"), "\"abc\" < \"abd\""},
      {holds<Comparison::less>("ab", "abc"), "a text before the longer ones it begins"},
      {holds<Comparison::greater>("\xe9", "z"), "bytes compare as unsigned"},
      {holds<Comparison::equal>(null_text, other_null), "null == null"},
      {!holds<Comparison::equal>(null_text, ""), "null != \"\""},
      {!holds<Comparison::equal>(std::string_view(), null_text), "empty view != null"},
      {holds<Comparison::less>(null_text, ""), "null before any text"},
      {holds<Comparison::not_equal>(1.0, 1.5), "1.0 != 1.5 with the operator"},
      {holds<Comparison::less_equal>(std::vector<int>{1}, std::vector<int>{1, 0}), "vectors"},
  };
  for (const auto& [held, what] : expectations) EXPECT_TRUE(held) << what;
}

}  // namespace
}  // namespace suite::detail
