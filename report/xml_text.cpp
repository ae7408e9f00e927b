/*
 * Escapes text for XML one byte at a time, after replacing invalid UTF-8, so multibyte characters
 * pass through unchanged.
 */
#include "report/xml_text.hpp"

#include "platform/utf8.hpp"

namespace suite {

void append_xml_text(std::string& out, std::string_view text) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string valid;
  // The byte checks below work on this copy, so a non-character is matched only as a whole
  // three-byte sequence.
  append_lossy_utf8(valid, text);
  for (std::size_t at = 0; at < valid.size(); ++at) {
    const char c = valid[at];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      case '\t': out += c; break;
      default:
        // Every other control below 0x20 is forbidden in XML; DEL, 0x7f, is allowed and is copied
        // as is.
        if (static_cast<unsigned char>(c) < 0x20) {
          out += kReplacement;
        } else if (valid.compare(at, 3, "\xEF\xBF\xBE") == 0 ||
                   valid.compare(at, 3, "\xEF\xBF\xBF") == 0) {
          // U+FFFE and U+FFFF are not characters in XML.
          out += kReplacement;
          // Skips the other two bytes of the matched sequence; the loop's increment passes the
          // first.
          at += 2;
        } else {
          out += c;
        }
    }
  }
}

}  // namespace suite
