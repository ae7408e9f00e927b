// Text as a JSON string: what is escaped, and what becomes U+FFFD.

#include "report/json_text.hpp"

#include <string>
#include <string_view>
#include <suite/suite.hpp>

namespace json_text {
using namespace suite;
namespace {

SUITE_TEST(escapes_what_json_and_one_line_need_and_replaces_invalid_utf8) {
  struct Case {
    std::string_view text;
    std::string_view json;
  };
  const Case cases[] = {
      {"", R"("")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(C:\dir\file)", R"("C:\\dir\\file")"},
      // The single quote, the slash and XML's markup stay as they are.
      {"it's a/b <![CDATA[x]]> & y", R"("it's a/b <![CDATA[x]]> & y")"},
      {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
      {std::string_view("\0\x01\x1b\x1f\x7f", 5), R"("\u0000\u0001\u001b\u001f\u007f")"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      // U+FFFE and U+FFFF are valid UTF-8, so they stay.
      {"\xef\xbf\xbe\xef\xbf\xbf", "\"\xef\xbf\xbe\xef\xbf\xbf\""},
      // Each maximal invalid sequence is one U+FFFD: a lone continuation
      // byte, a cut-short character, an overlong form, a surrogate.
      {"a\x80" "b", "\"a\xef\xbf\xbd" "b\""},
      {"\xe2\x82" "b\xc0\xaf", "\"\xef\xbf\xbd" "b\xef\xbf\xbd\xef\xbf\xbd\""},
      {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
      // Text with invalid UTF-8 is still escaped.
      {"\xff\n\"", "\"\xef\xbf\xbd\\n\\\"\""},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    append_json_string(out, c.text);
    // The prefix shows that the string is appended.
    SUITE_CHECK_EQ(out, "x" + std::string(c.json));
  }
}

}  // namespace
}  // namespace json_text
