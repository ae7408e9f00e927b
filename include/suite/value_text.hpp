#pragma once
// How assertions show the values they compare. Included by <suite/suite.hpp>.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace suite::detail {

// Appends `value` in decimal.
void append_integer(std::string& out, long long value);
void append_integer(std::string& out, unsigned long long value);
// Appends the shortest decimal text that reads back as `value` at its own
// precision (0.1f shows as 0.1).
void append_floating(std::string& out, float value);
void append_floating(std::string& out, double value);
void append_floating(std::string& out, long double value);
// Appends the byte `value` in single quotes, escaped.
void append_character(std::string& out, char value);
// Appends the character `code_point` (UTF-8) in single quotes, escaped.
void append_code_point(std::string& out, char32_t code_point);
// Appends `text` in double quotes with JSON escapes.
void append_quoted_string(std::string& out, std::string_view text);
// Appends `address` in hexadecimal, or "nullptr".
void append_pointer(std::string& out, const void* address);
// Appends "<{size}-byte object>" for a value that cannot be shown.
void append_opaque(std::string& out, std::size_t size);
// Appends what `insert` writes of `value` to a std::ostream.
void append_streamed(std::string& out, const void* value,
                     void (*insert)(std::ostream& stream, const void* value));

template <typename T>
inline constexpr bool is_character_v =
    std::is_same_v<std::remove_cv_t<T>, char> || std::is_same_v<std::remove_cv_t<T>, wchar_t> ||
    std::is_same_v<std::remove_cv_t<T>, char8_t> ||
    std::is_same_v<std::remove_cv_t<T>, char16_t> ||
    std::is_same_v<std::remove_cv_t<T>, char32_t>;

// A pointer to char or an array of char: text that ends at its first NUL.
template <typename T>
inline constexpr bool is_c_string_v =
    (std::is_pointer_v<T> && std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, char>) ||
    (std::is_array_v<T> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char>);

// The text of a C string `text`: up to its first NUL, and within the
// bounds of an array.
template <typename T>
constexpr std::string_view c_string_view(const T& text) {
  if constexpr (std::is_array_v<T>) {
    std::size_t length = 0;
    while (length < std::extent_v<T> && text[length] != '\0') ++length;
    return {text, length};
  } else {
    return text;
  }
}

namespace lookup {
using std::begin;
using std::end;
using std::get;

template <typename T>
concept range = requires(const T& value) {
  begin(value) != end(value);
  *begin(value);
};

template <typename T>
concept tuple_like = requires { std::tuple_size<T>::value; };

template <typename T, std::size_t... Index>
void append_elements(std::string& out, const T& value, std::index_sequence<Index...>);
}  // namespace lookup

template <typename T>
concept optional_like = requires(const T& value) {
  value.has_value();
  *value;
};

template <typename T>
concept streamable = requires(std::ostream& stream, const T& value) { stream << value; };

// Appends `value` as assertion messages show it.
template <typename T>
void append_value(std::string& out, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_same_v<T, char>) {
    append_character(out, value);
  } else if constexpr (is_character_v<T>) {
    append_code_point(out, static_cast<char32_t>(value));
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    append_integer(out, static_cast<long long>(value));
  } else if constexpr (std::is_integral_v<T>) {
    append_integer(out, static_cast<unsigned long long>(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    append_floating(out, value);
  } else if constexpr (std::is_null_pointer_v<T>) {
    out += "nullptr";
  } else if constexpr (is_c_string_v<T>) {
    if constexpr (std::is_pointer_v<T>) {
      if (value == nullptr) return append_pointer(out, nullptr);
    }
    append_quoted_string(out, c_string_view(value));
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    append_quoted_string(out, std::string_view(value));
  } else if constexpr (std::is_pointer_v<T>) {
    append_pointer(out, reinterpret_cast<const void*>(value));
  } else if constexpr (std::is_enum_v<T>) {
    append_value(out, static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (lookup::range<T>) {
    out += '[';
    const char* separator = "";
    for (const auto& element : value) {
      out += separator;
      append_value(out, element);
      separator = ", ";
    }
    out += ']';
  } else if constexpr (optional_like<T>) {
    if (!value.has_value()) return void(out += "nullopt");
    append_value(out, *value);
  } else if constexpr (lookup::tuple_like<T>) {
    out += '(';
    lookup::append_elements(out, value, std::make_index_sequence<std::tuple_size<T>::value>());
    out += ')';
  } else if constexpr (streamable<T>) {
    append_streamed(out, &value, [](std::ostream& stream, const void* erased) {
      stream << *static_cast<const T*>(erased);
    });
  } else {
    append_opaque(out, sizeof(T));
  }
}

template <typename T, std::size_t... Index>
void lookup::append_elements(std::string& out, const T& value, std::index_sequence<Index...>) {
  ((out += (Index == 0 ? "" : ", "), append_value(out, get<Index>(value))), ...);
}

// `value` as assertion messages show it.
template <typename T>
std::string value_text(const T& value) {
  std::string text;
  append_value(text, value);
  return text;
}

}  // namespace suite::detail
