#pragma once
// The message of a failure as the caller gives it: pieces, each a text as it
// is or a value as assertion messages show it, joined only when a failure
// is reported.

#include <cstddef>
#include <utility>

#include "text.hpp"
#include "value_text.hpp"

namespace suite::detail {

// Appends the value at `value` as assertion messages show it.
using ValueWriter = void (*)(ValueText& out, const void* value);

// A piece of a failure's message: a text as it is, or a value that a
// writer appends.
struct Piece {
  Text text{};
  const void* value = nullptr;
  ValueWriter write = nullptr;  // appends `value`; null for a text

  constexpr Piece(Text given) noexcept : text(given) {}
  constexpr Piece(const void* shown, ValueWriter writer) noexcept : value(shown), write(writer) {}
};

// The value at `value`, as messages show values.
template <typename T>
constexpr Piece shown(const T& value) noexcept {
  return {std::addressof(value), &append_erased_value<T>};
}

// A piece of a message as the caller gives it: text (a C string, a
// character array up to its first NUL, a string-like class) as it is, a
// null C string as "nullptr", and any other value as messages show values.
template <typename T>
constexpr Piece piece_of(const T& given) {
  if constexpr (is_text_v<T>) {
    if (is_null_c_string(given)) return Text("nullptr");
    return text_of(given);
  } else {
    return shown(given);
  }
}

// A failure's message: its pieces, one after the other.
struct Message {
  const Piece* pieces;
  std::size_t count;

  constexpr Message(const Piece& piece) noexcept : pieces(&piece), count(1) {}
  template <std::size_t Count>
  constexpr Message(const Piece (&all)[Count]) noexcept : pieces(all), count(Count) {}
};

}  // namespace suite::detail
