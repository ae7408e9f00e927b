#pragma once
// Text inside an XML document that stays one line.

#include <string>
#include <string_view>

namespace suite {

// Appends `text` as XML attribute value or element text, on one line:
// invalid UTF-8 and the characters that XML forbids become U+FFFD, line
// ends become character references, the markup characters entities.
void append_xml_text(std::string& out, std::string_view text);

}  // namespace suite
