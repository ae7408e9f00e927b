#pragma once
// How assertions show the values they compare.
//
// Including <string>, <string_view> or <optional> would cost every file with
// cases more time than the rest of the header: the standard types that are
// shown here are recognised by what they have (data() and size(), begin()
// and end(), has_value(), std::tuple_size), and used only from the caller's
// file, which has included their definitions to make such a value.

#include <cstddef>
#include <iosfwd>
#include <type_traits>
#include <utility>

#include "text.hpp"

namespace suite::detail {

// `Type`, named so that it is looked at only when a template that depends on
// `Dependent` is instantiated: where the caller's file may have defined it.
template <typename Type, typename Dependent>
struct Deferred {
  using type = Type;
};

// std::string (which <iosfwd> declares), looked at only where a value of
// type `Dependent` is shown.
template <typename Dependent>
using DeferredString = typename Deferred<std::string, Dependent>::type;

// Whether a `const T&` converts implicitly to std::string.
template <typename T, typename String = DeferredString<T>>
consteval bool converts_to_string() {
  if constexpr (std::is_class_v<T> && requires { sizeof(String); }) {
    return std::is_convertible_v<const T&, String>;
  } else {
    return false;
  }
}

// The text of an assertion message's value as it is built; the library owns
// its storage.
struct ValueText;

// Appends `text` as it is.
void append_text(ValueText& out, Text text);
// Appends `value` in decimal.
void append_integer(ValueText& out, long long value);
void append_integer(ValueText& out, unsigned long long value);
// Appends the shortest decimal text that reads back as `value` at its own
// precision (0.1f shows as 0.1).
void append_floating(ValueText& out, float value);
void append_floating(ValueText& out, double value);
void append_floating(ValueText& out, long double value);
// Appends the byte `value` in single quotes, escaped.
void append_character(ValueText& out, char value);
// Appends the character `code_point` (UTF-8) in single quotes, escaped.
void append_code_point(ValueText& out, char32_t code_point);
// Appends `text` in double quotes with JSON escapes.
void append_quoted_string(ValueText& out, Text text);
// Appends `address` in hexadecimal, or "nullptr".
void append_pointer(ValueText& out, const void* address);
// Appends "<{size}-byte object>" for a value that cannot be shown.
void append_opaque(ValueText& out, std::size_t size);
// Appends what `insert` writes of `value` to a std::ostream.
void append_streamed(ValueText& out, const void* value,
                     void (*insert)(std::ostream& stream, const void* value));

// Ranges and tuples are taken apart with the functions that argument-
// dependent lookup finds for them (the standard's own for standard types),
// and nothing else of this name.
namespace lookup {
// Hide the names of enclosing namespaces from the calls below.
void begin() = delete;
void end() = delete;
template <std::size_t Index>
void get() = delete;

// A type with begin and end that argument-dependent lookup finds.
template <typename T>
concept free_range = requires(const T& value) {
  begin(value) != end(value);
  *begin(value);
};

// A type with begin and end members.
template <typename T>
concept member_range = requires(const T& value) {
  value.begin() != value.end();
  *value.begin();
};

// Whether the elements of `T`, a type with begin and end, are `T`s
// themselves, as the parts of a std::filesystem::path are paths.
template <typename T>
consteval bool is_range_of_itself() {
  if constexpr (member_range<T>) {
    return std::is_same_v<std::remove_cvref_t<decltype(*std::declval<const T&>().begin())>, T>;
  } else if constexpr (free_range<T>) {
    return std::is_same_v<std::remove_cvref_t<decltype(*begin(std::declval<const T&>()))>, T>;
  } else {
    return false;
  }
}

// Something to show element by element: an array, or a type with begin and
// end whose elements are of another type (showing a range of itself so
// would never end).
template <typename T>
concept range = std::is_array_v<T> || ((free_range<T> || member_range<T>) &&
                                       !is_range_of_itself<T>());

// A type that std::tuple_size describes: its elements come from get<Index>.
template <typename T>
concept tuple_like = requires { std::tuple_size<T>::value; };

// Appends the elements `Index...` of `value`, a tuple-like, separated by ", ".
template <typename T, std::size_t... Index>
void append_elements(ValueText& out, const T& value, std::index_sequence<Index...>);
}  // namespace lookup

// A type that may hold a value, which * gives.
template <typename T>
concept optional_like = requires(const T& value) {
  value.has_value();
  *value;
};

// A type that holds a value or else an error, which error() gives.
template <typename T>
concept expected_like = optional_like<T> && requires(const T& value) { value.error(); };

// A type that operator<< writes to a std::ostream.
template <typename T>
concept streamable = requires(std::ostream& stream, const T& value) { stream << value; };

// A number, a character, a pointer or an enumeration.
template <typename T>
concept scalar = std::is_arithmetic_v<T> || std::is_null_pointer_v<T> || std::is_pointer_v<T> ||
                 std::is_enum_v<T>;

// Appends `value`, a scalar that is no C string, as assertion messages show it.
template <scalar T>
void append_scalar(ValueText& out, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    append_text(out, value ? "true" : "false");
  } else if constexpr (std::is_same_v<T, char>) {
    append_character(out, value);
  } else if constexpr (is_character_v<T>) {
    append_code_point(out, converted<char32_t>(value));
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    append_integer(out, converted<long long>(value));
  } else if constexpr (std::is_integral_v<T>) {
    append_integer(out, converted<unsigned long long>(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    append_floating(out, value);
  } else if constexpr (std::is_null_pointer_v<T>) {
    append_text(out, "nullptr");
  } else if constexpr (std::is_pointer_v<T> && std::is_convertible_v<T, const void*>) {
    append_pointer(out, value);
  } else if constexpr (std::is_pointer_v<T>) {
    // A function's address converts to no object pointer implicitly.
    append_pointer(out, reinterpret_cast<const void*>(value));
  } else {
    append_scalar(out, static_cast<std::underlying_type_t<T>>(value));
  }
}

template <typename T>
void append_value(ValueText& out, const T& value);

// Appends `value`, which is neither a scalar nor text, as assertion messages
// show it: by the values it holds when it holds some, else through its
// operator<<, else by its size.
template <typename T>
void append_compound(ValueText& out, const T& value) {
  if constexpr (lookup::range<T>) {
    append_text(out, "[");
    const char* separator = "";
    for (const auto& element : value) {
      append_text(out, separator);
      append_value(out, element);
      separator = ", ";
    }
    append_text(out, "]");
  } else if constexpr (lookup::is_range_of_itself<T>() && converts_to_string<T>()) {
    const DeferredString<T> text = value;
    append_quoted_string(out, Text(text));
  } else if constexpr (expected_like<T>) {
    if (value.has_value()) return append_value(out, *value);
    append_text(out, "unexpected(");
    append_value(out, value.error());
    append_text(out, ")");
  } else if constexpr (optional_like<T>) {
    if (!value.has_value()) return append_text(out, "nullopt");
    append_value(out, *value);
  } else if constexpr (lookup::tuple_like<T>) {
    append_text(out, "(");
    lookup::append_elements(out, value, std::make_index_sequence<std::tuple_size<T>::value>());
    append_text(out, ")");
  } else if constexpr (streamable<T>) {
    append_streamed(out, std::addressof(value), [](std::ostream& stream, const void* erased) {
      stream << *static_cast<const T*>(erased);
    });
  } else {
    append_opaque(out, sizeof(T));
  }
}

// Appends `value` as assertion messages show it.
template <typename T>
void append_value(ValueText& out, const T& value) {
  if constexpr (is_c_string_v<T>) {
    if (is_null_c_string(value)) return append_pointer(out, nullptr);
    append_quoted_string(out, c_string_text(value));
  } else if constexpr (string_like<T>) {
    append_quoted_string(out, Text(value));
  } else if constexpr (scalar<T>) {
    append_scalar(out, value);
  } else {
    append_compound(out, value);
  }
}

template <typename T, std::size_t... Index>
void lookup::append_elements(ValueText& out, const T& value, std::index_sequence<Index...>) {
  ((append_text(out, Index == 0 ? "" : ", "), append_value(out, get<Index>(value))), ...);
}

// Appends the value of type `T` at `value` as assertion messages show it.
template <typename T>
void append_erased_value(ValueText& out, const void* value) {
  append_value(out, *static_cast<const T*>(value));
}

}  // namespace suite::detail
