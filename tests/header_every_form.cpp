// Every form of the assertions and checks, compiled with every warning that
// users turn on, as errors: the header and the macros where they expand must
// give none. Without exceptions, everything but the _THROWS forms.

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <suite/suite.hpp>
#include <vector>

namespace every_form {

// A macro inside conditions, as users write them: its expansion within the assertion macros must
// give no warning.
#define THREE 3

enum class Colour : unsigned char { red, green };

// An exception type whose name holds a comma.
template <typename First, typename Second>
struct PairError {
  // Read back through the value that SUITE_ASSERT_THROWS returns, as pair.second in the throws
  // case.
  First first;
  Second second;
};

// Text of the user's own, as the standard strings hold theirs.
struct Name {
  using traits_type = std::char_traits<char>;
  // data() and size() give the four characters "name", so the comparison with "name" in the
  // comparisons case holds.
  constexpr const char* data() const { return "name"; }
  constexpr std::size_t size() const { return 4; }
};

// Function calls inside conditions, so the macros evaluate calls and not only named values.
int answer() { return 42; }
bool holds() { return true; }

SUITE_TEST(conditions) {
  const bool flag = true;
  const int count = 3;
  const char* no_text = nullptr;
  const std::string name = "name";
  SUITE_ASSERT(flag);
  SUITE_ASSERT(holds());
  SUITE_ASSERT(count == THREE);
  // The message arguments span many types, a null char pointer among them; every one must compile
  // in the message.
  SUITE_ASSERT(flag, "row ", count, " of ", 9u, ", ", name, std::string_view(", "), no_text);
  // Parenthesized, since the comma in the template argument list would otherwise split the macro's
  // arguments.
  SUITE_ASSERT((std::is_same_v<int, int>), 'c', 1.5f, Colour::green, &count);
  SUITE_CHECK(flag);
  SUITE_CHECK(answer() == 42);
  SUITE_CHECK(!no_text);
  SUITE_CHECK(count == THREE, "count is ", count);
  // The condition is an engaged optional, which converts to true; the empty optional and the
  // vector are message.
  SUITE_CHECK(std::optional<int>(1), std::optional<int>(), std::vector<int>{1, 2});
  SUITE_CHECK(flag, Name{}, std::vector<char>{'a'});
}

SUITE_TEST(comparisons) {
  const std::vector<unsigned> values = {1, 2, 3};
  const char text[] = "text";
  const char* same_text = "text";
  const char* no_text = nullptr;
  const std::filesystem::path path = "dir/file";
  // Mixed signedness: -1 < 3 holds in the third line only when the values are compared, not -1
  // turned into a huge size_t.
  SUITE_ASSERT_EQ(values.size(), 3);
  SUITE_ASSERT_NE(values[0], -1);
  SUITE_ASSERT_LT(-1, values.size());
  SUITE_ASSERT_LE(values[0], 1L);
  SUITE_ASSERT_GT(std::size_t{4}, values.size());
  SUITE_ASSERT_GE(3LL, values.back());
  // An array and a pointer that hold the same characters.
  SUITE_ASSERT_EQ(text, same_text);
  SUITE_ASSERT_EQ(no_text, nullptr);
  SUITE_ASSERT_NE(std::string("other"), same_text);
  SUITE_ASSERT_LT(std::string_view("abc"), "abd");
  SUITE_ASSERT_EQ(path, std::filesystem::path("dir/file"));
  SUITE_ASSERT_EQ(Name{}, "name");
  SUITE_ASSERT_EQ(Colour::red, Colour::red);
  SUITE_ASSERT_EQ('c', 'c');
  SUITE_ASSERT_EQ(U'\u00e9', U'\u00e9');
  SUITE_ASSERT_EQ(true, !false);
  SUITE_ASSERT_NE(&answer, nullptr);
  SUITE_ASSERT_EQ(static_cast<const void*>(text), static_cast<const void*>(text));
  // Parenthesized for the commas in the map's template arguments and initializer.
  SUITE_ASSERT_EQ((std::map<int, int>{{1, 2}}), (std::map<int, int>{{1, 2}}));
  SUITE_CHECK_EQ(values.size(), 3u);
  SUITE_CHECK_NE(no_text, same_text);
  SUITE_CHECK_LT(no_text, "");
  SUITE_CHECK_LE(1.5, 2);
  SUITE_CHECK_GT(answer(), 41);
  SUITE_CHECK_GE(values, (std::vector<unsigned>{1, 2}));
}

SUITE_TEST(near) {
  const float small = 0.1f;
  // 0.1 + 0.2 is off from 0.3 by about 5.6e-17, well inside 1e-9.
  SUITE_ASSERT_NEAR(0.1 + 0.2, 0.3, 1e-9);
  SUITE_ASSERT_NEAR(small, 0.1, 1e-6f);
  // The integers differ by exactly the tolerance of 1.
  SUITE_ASSERT_NEAR(1000, 1001L, 1);
  SUITE_CHECK_NEAR(2.5L, 2.5, 0);
  SUITE_CHECK_NEAR(std::size_t{7}, 7, 0u);
}

#if defined(__cpp_exceptions)
SUITE_TEST(throws) {
  std::vector<int> values;
  // The macro yields the caught exception, kept here as a const value.
  const std::out_of_range error = SUITE_ASSERT_THROWS(values.at(1), std::out_of_range);
  SUITE_ASSERT(error.what() != nullptr);
  const auto pair = SUITE_ASSERT_THROWS((throw PairError<int, char>{1, 'a'}), PairError<int, char>);
  SUITE_ASSERT_EQ(pair.second, 'a');
  // On the empty vector, values.at(0) throws first; std::out_of_range is caught as its base
  // std::exception.
  SUITE_ASSERT_THROWS((values.at(0), values.at(1)), std::exception);
  SUITE_CHECK_THROWS(values.at(2), std::logic_error);
  // A thrown value of a non-class type.
  SUITE_CHECK_THROWS(throw 1, int);
}
#endif

SUITE_TEST(ignored, SUITE_IGNORE(std::string_view("a reason")), SUITE_MUST_FAIL(Name{})) {}

SUITE_TEST(fatal, SUITE_MUST_FAIL("row 3")) {
  const std::string tail = " of 9";
  // The failure's pieces begin with "row 3", the text that SUITE_MUST_FAIL is given.
  suite::fatal("row ", 3, tail);
}

}  // namespace every_form
