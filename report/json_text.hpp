#pragma once
// Text as a JSON string, for report lines that programs read.

#include <string>
#include <string_view>

namespace suite {

// Appends `text` as a JSON string, quotes included, with invalid UTF-8
// shown as U+FFFD. Control characters and DEL are escaped, so that a line
// never holds a raw line feed or escape byte.
void append_json_string(std::string& out, std::string_view text);

}  // namespace suite
