#include "platform/escaped_text.hpp"

#include "platform/number_format.hpp"

namespace suite {
namespace {

// The letter of the short escape for `byte`, or 0 when it has none.
constexpr char short_escape(char byte) {
  switch (byte) {
    case '\\':
      return '\\';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    case '\b':
      return 'b';
    case '\f':
      return 'f';
    default:
      return 0;
  }
}

}  // namespace

void append_escaped(std::string& out, std::string_view text, char quote) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == quote) {
      out += '\\';
      out += c;
    } else if (const char letter = short_escape(c); letter != 0) {
      out += '\\';
      out += letter;
    } else if (byte < 0x20 || byte == 0x7f) {
      out += "\\u";
      append_hex(out, byte, 4);
    } else {
      out += c;
    }
  }
}

}  // namespace suite
