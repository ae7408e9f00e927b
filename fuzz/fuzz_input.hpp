#pragma once
// Reading a fuzz input as fields, the way the targets decode their inputs.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace suite::fuzz {

// The bytes of a fuzz input as text.
inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// `text` split at every NUL byte; empty text has no fields, so that every
// list of fields, the empty one included, has an input.
inline std::vector<std::string_view> nul_separated_fields(std::string_view text) {
  std::vector<std::string_view> fields;
  if (text.empty()) return fields;
  for (std::size_t nul; (nul = text.find('\0')) != std::string_view::npos;
       text.remove_prefix(nul + 1))
    fields.push_back(text.substr(0, nul));
  fields.push_back(text);
  return fields;
}

}  // namespace suite::fuzz
