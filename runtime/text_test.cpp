#include <array>
#include <string>
#include <string_view>
#include <suite/suite.hpp>
#include <vector>

#include "runtime/framework_text.hpp"

namespace text {
using namespace suite;
using namespace suite::detail;
namespace {

// Text of the user's own: what data() and size() give, with the traits of
// its characters, as the standard strings hold theirs.
struct Name {
  using traits_type = std::char_traits<char>;
  std::string characters;
  const char* data() const { return characters.data(); }
  std::size_t size() const { return characters.size(); }
};

// `value` as assertion messages show it.
template <typename T>
std::string shown_text(const T& value) {
  ValueText out;
  append_value(out, value);
  return out.text;
}

// The characters of a message piece that is a text; "" for a value.
std::string_view piece_text(const Piece& piece) {
  return piece.write == nullptr ? view_of(piece.text) : std::string_view();
}

SUITE_TEST(string_like_classes_are_text_through_data_and_size) {
  const std::string with_nul("a\0b", 3);
  SUITE_CHECK_EQ(view_of(Text(with_nul)), with_nul);
  SUITE_CHECK_EQ(view_of(Text(std::string_view("view"))), "view");
  SUITE_CHECK_EQ(view_of(Text(Name{"name"})), "name");
  SUITE_CHECK_EQ(piece_text(piece_of(Name{"name"})), "name");
  SUITE_CHECK_EQ(shown_text(Name{"say \"hi\""}), "\"say \\\"hi\\\"\"");
  SUITE_CHECK(holds<Comparison::equal>(Name{"name"}, "name"), "compared by its text");
  SUITE_CHECK(holds<Comparison::less>("abc", Name{"abd"}), "ordered by its text");
}

SUITE_TEST(containers_of_characters_are_values_not_text) {
  const std::vector<char> vector = {'a', 'b'};
  const std::array<char, 2> array = {'a', 'b'};
  SUITE_CHECK_EQ(piece_text(piece_of(vector)), "");
  SUITE_CHECK_EQ(shown_text(vector), "['a', 'b']");
  SUITE_CHECK_EQ(shown_text(array), "['a', 'b']");
}

}  // namespace
}  // namespace text
