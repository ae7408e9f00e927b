#pragma once
// Text as the framework's functions take it: characters that the caller
// keeps alive, from a C string or from any class that holds its characters
// as the standard strings do. Naming no standard string type keeps their
// costly headers out of every file with cases.

#include <cstddef>
#include <type_traits>

namespace suite::detail {

// `value` as a `To`. A cast of a value to its own type is useless, and
// warned of where its type is known; it is left out then.
template <typename To, typename From>
constexpr To converted(const From& value) noexcept {
  if constexpr (std::is_same_v<To, From>) {
    return value;
  } else {
    return static_cast<To>(value);
  }
}

// A class that holds text: data() gives its characters and size() their
// number, and it has character traits, as std::string, std::string_view and
// their kin do. A container of characters (std::vector<char>) has data()
// and size() too, but no traits: it is a sequence of values, not a text.
template <typename T>
concept string_like = std::is_class_v<T> && requires(const T& text) {
  typename T::traits_type;
  text.data();
  text.size();
  requires std::is_convertible_v<decltype(text.data()), const char*>;
  requires std::is_convertible_v<decltype(text.size()), std::size_t>;
};

// A run of characters that the caller keeps alive: a C string, or any
// string-like class.
struct Text {
  const char* data = nullptr;  // the first character, not necessarily followed by a NUL
  std::size_t size = 0;        // the number of characters

  constexpr Text() noexcept = default;
  // The characters of `text` up to its NUL.
  constexpr Text(const char* text) noexcept : data(text), size(__builtin_strlen(text)) {}
  // The `length` characters at `text`.
  constexpr Text(const char* text, std::size_t length) noexcept : data(text), size(length) {}
  // The characters that `text` holds.
  template <string_like T>
  constexpr Text(const T& text) : data(text.data()), size(converted<std::size_t>(text.size())) {}
};

// A character type: char, wchar_t or one of the UTF code units.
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

// Whether the C string `text` is a null pointer.
template <typename T>
constexpr bool is_null_c_string(const T& text) noexcept {
  if constexpr (std::is_pointer_v<T>) {
    return text == nullptr;
  } else {
    return false;
  }
}

// The text of a C string `text` that is not null: up to its first NUL, and
// within the bounds of an array.
template <typename T>
constexpr Text c_string_text(const T& text) {
  if constexpr (std::is_array_v<T>) {
    std::size_t length = 0;
    while (length < std::extent_v<T> && text[length] != '\0') ++length;
    return {text, length};
  } else {
    return text;
  }
}

// Text to take by its characters: a C string, or a string-like class.
template <typename T>
inline constexpr bool is_text_v = is_c_string_v<T> || string_like<T>;

// The characters of `text`, which is not a null C string.
template <typename T>
constexpr Text text_of(const T& text) {
  if constexpr (is_c_string_v<T>) {
    return c_string_text(text);
  } else {
    return Text(text);
  }
}

}  // namespace suite::detail
