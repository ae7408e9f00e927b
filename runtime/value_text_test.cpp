/*
 * Checks how assertion messages print values and how comparisons judge them. The `message_text`
 * helper sends one value through `append_value` into a `ValueText` and returns the text that
 * builds up. The first two tests pin down the printed text for scalars, characters, strings,
 * pointers, enums, containers, vocabulary types and user types. The last test checks `holds`
 * across mixed integer signs and C strings.
 */
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <expected>
#include <optional>
#include <ostream>
#include <string>
#include <suite/suite.hpp>
#include <tuple>
#include <vector>

#include "runtime/framework_text.hpp"

namespace value_fixture {

// A scoped enum with an 8-bit underlying type, so printing has to show its number and not a
// character.
enum class Colour : std::uint8_t { red = 3 };
enum Plain { first = -2 };

// Has its own `operator<<`, so the printer uses the stream operator for it.
struct Streamed {
  int value;
};
std::ostream& operator<<(std::ostream& stream, const Streamed& streamed) {
  return stream << "Streamed{" << streamed.value << "}";
}

// Has no stream operator and is not a range, so the printer can only show its size.
struct Opaque {
  char bytes[12];
};

}  // namespace value_fixture

namespace value_text {
using namespace suite;
using namespace suite::detail;
namespace {

// `value` as assertion messages show it.
template <typename T>
std::string message_text(const T& value) {
  // Builds a fresh `ValueText` for each call, so every expectation sees one value's text alone.
  ValueText out;
  append_value(out, value);
  return out.text;
}

SUITE_TEST(shows_values_as_cxx_users_write_them) {
  const int number = 5;
  const char text[] = "in an array";
  const char unterminated[3] = {'a', 'b', 'c'};
  const char* null_text = nullptr;
  SUITE_CHECK_EQ(message_text(42), "42");
  SUITE_CHECK_EQ(message_text(-7L), "-7");
  // The most negative `long long` must print its full magnitude, which `long long` itself cannot
  // hold.
  SUITE_CHECK_EQ(message_text(std::numeric_limits<long long>::min()), "-9223372036854775808");
  SUITE_CHECK_EQ(message_text(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
  SUITE_CHECK_EQ(message_text(static_cast<unsigned char>(200)), "200");
  // The float cases expect the shortest digits that read back as the same value: 0.1f prints as
  // "0.1", 0.1 + 0.2 keeps its trailing 4, and 2.0 prints with no fraction.
  SUITE_CHECK_EQ(message_text(0.1), "0.1");
  SUITE_CHECK_EQ(message_text(0.1f), "0.1");
  SUITE_CHECK_EQ(message_text(0.1 + 0.2), "0.30000000000000004");
  SUITE_CHECK_EQ(message_text(1e300), "1e+300");
  SUITE_CHECK_EQ(message_text(2.0), "2");
  SUITE_CHECK_EQ(message_text(true), "true");
  SUITE_CHECK_EQ(message_text('x'), "'x'");
  SUITE_CHECK_EQ(message_text('\''), "'\\''");
  SUITE_CHECK_EQ(message_text('\n'), "'\\n'");
  // A byte outside printable ASCII prints as a hex escape and not as a raw byte.
  SUITE_CHECK_EQ(message_text('\xff'), "'\\xff'");
  SUITE_CHECK_EQ(message_text(U'\u00e9'), "'\xc3\xa9'");
  SUITE_CHECK_EQ(message_text(static_cast<char32_t>(0xd800)), "'\\u{d800}'");
  SUITE_CHECK_EQ(message_text("literal \"q\"\t\x7f"), "\"literal \\\"q\\\"\\t\\u007f\"");
  SUITE_CHECK_EQ(message_text(text), "\"in an array\"");
  // The array's own length bounds the text, so a char array with no NUL still prints as exactly
  // "abc".
  SUITE_CHECK_EQ(message_text(unterminated), "\"abc\"");
  SUITE_CHECK_EQ(message_text(null_text), "nullptr");
  SUITE_CHECK_EQ(message_text(std::string("string")), "\"string\"");
  SUITE_CHECK_EQ(message_text(std::string_view("view")), "\"view\"");
  SUITE_CHECK_EQ(message_text(nullptr), "nullptr");
  SUITE_CHECK_EQ(message_text(static_cast<const int*>(nullptr)), "nullptr");
  SUITE_CHECK(message_text(&number).starts_with("0x"));
  // Both enums print their underlying numbers, the plain one with its sign.
  SUITE_CHECK_EQ(message_text(value_fixture::Colour::red), "3");
  SUITE_CHECK_EQ(message_text(value_fixture::first), "-2");
  SUITE_CHECK_EQ(message_text(std::vector<int>{1, 2, 3}), "[1, 2, 3]");
  SUITE_CHECK_EQ(message_text(std::vector<std::string>{}), "[]");
  SUITE_CHECK_EQ(message_text(std::vector<std::vector<char>>{{'a'}, {}}), "[['a'], []]");
  // Optionals and expecteds print a held value bare; only the empty or error state is named.
  SUITE_CHECK_EQ(message_text(std::optional<int>(4)), "4");
  SUITE_CHECK_EQ(message_text(std::optional<int>()), "nullopt");
  SUITE_CHECK_EQ(message_text(std::expected<int, std::string>(4)), "4");
  SUITE_CHECK_EQ(message_text(std::expected<int, std::string>(std::unexpect, "gone")),
                 "unexpected(\"gone\")");
  SUITE_CHECK_EQ(message_text(std::pair(1, "one")), "(1, \"one\")");
  SUITE_CHECK_EQ(message_text(std::tuple<>()), "()");
  SUITE_CHECK_EQ(message_text(std::map<int, bool>{{1, true}}), "[(1, true)]");
  SUITE_CHECK_EQ(message_text(value_fixture::Streamed{9}), "Streamed{9}");
  // With neither a stream operator nor range support, the printer falls back to the object's size
  // in bytes.
  SUITE_CHECK_EQ(message_text(value_fixture::Opaque{}), "<12-byte object>");
}

SUITE_TEST(a_path_is_shown_as_the_string_it_is_not_as_its_parts) {
  // A path's parts are paths themselves: shown part by part, a path never ends.
  SUITE_CHECK_EQ(message_text(std::filesystem::path("dir/file.txt")), "\"dir/file.txt\"");
  // Paths inside a container print as whole strings too, and are not split into parts.
  SUITE_CHECK_EQ(message_text(std::vector<std::filesystem::path>{"a", "b/c"}), "[\"a\", \"b/c\"]");
}

SUITE_TEST(comparisons_take_integers_by_value_and_c_strings_by_text) {
  const char first[] = "same";
  const char* second = "same";
  const char* null_text = nullptr;
  const char* other_null = nullptr;
  // Integers compare by mathematical value, so -1 differs from UINT_MAX and -1 < 0u. C strings
  // compare by text, with bytes taken as unsigned. A null pointer equals only another null, sorts
  // before any text, and differs from both "" and an empty view.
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
  // Each flag is checked with its label as the message, so a failure names the case that broke.
  for (const auto& [held, what] : expectations) SUITE_CHECK(held, what);
}

}  // namespace
}  // namespace value_text
