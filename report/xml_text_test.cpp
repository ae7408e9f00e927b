// Text inside an XML document: markup, line ends, the characters that XML
// forbids, and invalid UTF-8.

#include "report/xml_text.hpp"

#include <string>
#include <string_view>
#include <suite/suite.hpp>

namespace xml_text {
using namespace suite;
namespace {

SUITE_TEST(escapes_markup_keeps_one_line_and_holds_only_xml_characters) {
  struct Case {
    std::string_view text;
    std::string_view xml;
  };
  const Case cases[] = {
      {"", ""},
      {R"(&<>"')", "&amp;&lt;&gt;&quot;&apos;"},
      // A CDATA end in text is no markup once its ">" is an entity.
      {"a]]>b", "a]]&gt;b"},
      // Backslashes mean nothing to XML.
      {R"(C:\dir "x")", R"(C:\dir &quot;x&quot;)"},
      {"a\nb\r\tc", "a&#10;b&#13;\tc"},
      // Controls that XML forbids become U+FFFD; DEL is allowed.
      {std::string_view("\0\x01\x1b\x1f\x7f", 5),
       "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\x7f"},
      // So do its two non-characters; the characters around them stay.
      {"\xef\xbf\xbe\xef\xbf\xbf\xef\xbf\xbd\xef\xbf\xbc",
       "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbc"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      // Each maximal invalid sequence is one U+FFFD.
      {"caf\xc3\xa9 \xff\xc3", "caf\xc3\xa9 \xef\xbf\xbd\xef\xbf\xbd"},
      {"\xed\xa0\x80<", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd&lt;"},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    append_xml_text(out, c.text);
    // The prefix shows that the text is appended.
    SUITE_CHECK_EQ(out, "x" + std::string(c.xml));
  }
}

}  // namespace
}  // namespace xml_text
