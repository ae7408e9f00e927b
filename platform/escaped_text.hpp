#pragma once
// Text inside a quoted literal, with the escapes of JSON strings.

#include <string>
#include <string_view>

namespace suite {

// Appends `text` with backslash escapes for `quote`, the backslash, line
// feed, carriage return, tab, backspace and form feed, and \u00XX for the
// other control characters and DEL; every other byte as it is.
void append_escaped(std::string& out, std::string_view text, char quote = '"');

}  // namespace suite
