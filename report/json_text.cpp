/*
 * Appends text as a quoted JSON string; invalid UTF-8 is first replaced in a separate copy, and
 * valid text is escaped directly.
 */
#include "report/json_text.hpp"

#include "platform/escaped_text.hpp"
#include "platform/utf8.hpp"

namespace suite {

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  if (is_valid_utf8(text)) {
    append_escaped(out, text);
  } else {
    std::string valid;
    append_lossy_utf8(valid, text);
    append_escaped(out, valid);
  }
  out += '"';
}

}  // namespace suite
