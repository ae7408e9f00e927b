/*
 * Tests validation, lossy conversion and quoting against well-formed text and against each kind of
 * ill-formed input the decoder tells apart: bad leads, lone continuations, overlongs, surrogates,
 * values above U+10FFFF and truncation.
 */
#include "platform/utf8.hpp"

#include <suite/suite.hpp>

namespace utf8 {
using namespace suite;
namespace {

SUITE_TEST(validates_well_formed_and_rejects_ill_formed_sequences) {
  SUITE_CHECK(is_valid_utf8(""));
  SUITE_CHECK(is_valid_utf8("plain ascii"));
  SUITE_CHECK(is_valid_utf8("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"));
  SUITE_CHECK(is_valid_utf8("\xF4\x8F\xBF\xBF"));  // U+10FFFF
  for (const char* bad : {"\xFF", "\x80", "\xC0\xAF", "\xC3", "\xE0\x80\xAF",
                          "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80",
                          "ab\xE2\x82"}) {
    SUITE_CHECK(!is_valid_utf8(bad), bad);
  }
}

SUITE_TEST(lossy_conversion_replaces_each_maximal_ill_formed_subsequence) {
  std::string out;
  // The literal is split so that b isn't read as part of the \xFE escape. E2 82 is one truncated
  // sequence and gets one replacement, while FF and FE are each their own sequence and get one
  // replacement each.
  append_lossy_utf8(out, "a\xE2\x82z\xFF\xFE" "b");
  SUITE_CHECK_EQ(out, "a\xEF\xBF\xBDz\xEF\xBF\xBD\xEF\xBF\xBD" "b");
}

SUITE_TEST(quotes_with_escapes) {
  struct Case {
    std::string_view input;
    std::string_view quoted;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"say \"hi\"\\", R"("say \"hi\"\\")"},
      {"a\nb\rc\td", R"("a\nb\rc\td")"},
      {std::string_view("nul\0", 4), R"("nul\0")"},
      {"\x1b[0m\x7f", R"("\u{1b}[0m\u{7f}")"},
      {"\xC2\x85", R"("\u{85}")"},
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
      {"\xFF", R"("\xFF")"},
      {"a\xE2\x82z\x0f", R"("a\xE2\x82z\u{f}")"},
      {"\x80\x01", R"("\x80\u{1}")"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_quoted(out, c.input);
    SUITE_CHECK_EQ(out, c.quoted);
  }
}

}  // namespace
}  // namespace utf8
