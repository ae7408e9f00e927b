#pragma once
// The library's side of the texts that <suite/suite.hpp> hands over: the
// header names no standard string, so its texts are turned into them here.

#include <string>
#include <string_view>
#include <suite/detail/text.hpp>

namespace suite::detail {

// A value's text as assertion messages show it, as the append functions
// build it.
struct ValueText {
  std::string text;
};

// The characters of `text`.
constexpr std::string_view view_of(Text text) noexcept { return {text.data, text.size}; }

}  // namespace suite::detail
