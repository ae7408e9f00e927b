// How assertion messages show values.

#include <charconv>
#include <cstdint>
#include <sstream>
#include <suite/detail/value_text.hpp>

#include "platform/escaped_text.hpp"
#include "platform/number_format.hpp"
#include "runtime/framework_text.hpp"

namespace suite::detail {
namespace {

template <typename Floating>
void append_shortest_of(std::string& out, Floating value) {
  char digits[64];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// Encodes one valid code point in one to four bytes of UTF-8, choosing the length by its range;
// for example, 0xe9 is below 0x800, so it becomes 0xc0 | 0x3 and 0x80 | 0x29, which are the bytes
// 0xc3 0xa9.
void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xc0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3f));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xe0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code_point & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code_point & 0x3f));
  }
}

}  // namespace

void append_text(ValueText& out, Text text) { out.text += view_of(text); }

void append_integer(ValueText& out, long long value) {
  if (value < 0) out.text += '-';
  // The magnitude in unsigned arithmetic, so that the lowest value works.
  const auto magnitude = static_cast<unsigned long long>(value);
  // The cast wraps a negative value modulo 2^64 and 0 - magnitude wraps it back: -5 becomes 2^64 -
  // 5 and then 5, and the lowest value becomes 2^63, which signed negation could not hold.
  append_decimal(out.text, value < 0 ? 0 - magnitude : magnitude);
}

void append_integer(ValueText& out, unsigned long long value) { append_decimal(out.text, value); }

void append_floating(ValueText& out, float value) { append_shortest_of(out.text, value); }

void append_floating(ValueText& out, double value) { append_shortest_of(out.text, value); }

void append_floating(ValueText& out, long double value) { append_shortest_of(out.text, value); }

// A character is shown in single quotes; bytes below 0x80 go through append_escaped with the
// single quote as its delimiter, and higher bytes are shown as \x and two hex digits.
void append_character(ValueText& out, char value) {
  const auto byte = static_cast<unsigned char>(value);
  out.text += '\'';
  if (byte >= 0x80) {
    // A lone byte of a multi-byte character is no character of its own.
    out.text += "\\x";
    append_hex(out.text, byte, 2);
  } else {
    append_escaped(out.text, std::string_view(&value, 1), '\'');
  }
  out.text += '\'';
}

void append_code_point(ValueText& out, char32_t code_point) {
  out.text += '\'';
  if (code_point < 0x80) {
    const char byte = static_cast<char>(code_point);
    append_escaped(out.text, std::string_view(&byte, 1), '\'');
  } else if (code_point > 0x10ffff || (code_point >= 0xd800 && code_point <= 0xdfff)) {
    out.text += "\\u{";
    append_hex(out.text, code_point);
    out.text += '}';
  } else {
    append_utf8(out.text, code_point);
  }
  out.text += '\'';
}

void append_quoted_string(ValueText& out, Text text) {
  out.text += '"';
  append_escaped(out.text, view_of(text));
  out.text += '"';
}

void append_pointer(ValueText& out, const void* address) {
  if (address == nullptr) {
    out.text += "nullptr";
    return;
  }
  out.text += "0x";
  append_hex(out.text, reinterpret_cast<std::uintptr_t>(address));
}

// A value with no other way to be shown appears as its size alone, so 16 gives "<16-byte object>".
void append_opaque(ValueText& out, std::size_t size) {
  out.text += '<';
  append_decimal(out.text, size);
  out.text += "-byte object>";
}

// `insert` is the value's own stream insertion, reached through a type-erased pointer, so whatever
// that operator writes becomes the shown text.
void append_streamed(ValueText& out, const void* value,
                     void (*insert)(std::ostream& stream, const void* value)) {
  std::ostringstream stream;
  insert(stream, value);
  out.text += std::move(stream).str();
}

}  // namespace suite::detail
