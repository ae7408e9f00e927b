// Fuzzing parse_terminfo with whole compiled files. An accepted description
// is checked against the file's header, read here independently: its counts
// stay within the header's and the standard tables, and every string lies in
// the string table, ends at a NUL and holds none.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.hpp"
#include "fuzz/property_check.hpp"
#include "platform/utf8.hpp"
#include "terminal/capability_names.hpp"
#include "terminal/terminfo_reader.hpp"

namespace {

using suite::fuzz::check;

// One position in kStride is checked for each input.
constexpr std::size_t kStride = 16;

// The header's six little-endian 16-bit fields, the magic number first.
struct Header {
  std::uint16_t magic;
  std::int16_t names_size;
  std::int16_t boolean_count;
  std::int16_t number_count;
  std::int16_t string_count;
  std::int16_t table_size;
};

std::optional<Header> header_of(std::string_view file) {
  if (file.size() < 12) return std::nullopt;
  const auto field = [&](std::size_t index) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(file[2 * index]) |
                                      static_cast<unsigned char>(file[2 * index + 1]) << 8);
  };
  return Header{field(0),
                static_cast<std::int16_t>(field(1)),
                static_cast<std::int16_t>(field(2)),
                static_cast<std::int16_t>(field(3)),
                static_cast<std::int16_t>(field(4)),
                static_cast<std::int16_t>(field(5))};
}

// A header length, with -1 standing for 0.
std::size_t length(std::int16_t value) { return value == -1 ? 0 : static_cast<std::size_t>(value); }

void check_description(const suite::TerminalDescription& description, std::string_view file) {
  const std::optional<Header> header = header_of(file);
  check(header.has_value(), "an accepted file has a header");
  check(header->magic == 0432 || header->magic == 01036, "an accepted file has a known magic");
  for (const std::int16_t value : {header->names_size, header->boolean_count,
                                   header->number_count, header->string_count,
                                   header->table_size})
    check(value >= -1, "no accepted length is below -1");
  const std::size_t boolean_count = length(header->boolean_count);
  const std::size_t number_count = length(header->number_count);
  const std::size_t string_count = length(header->string_count);
  check(header->names_size > 0, "an accepted file has names");
  check(boolean_count <= suite::kBooleanCount && number_count <= suite::kNumberCount &&
            string_count <= suite::kStringCount,
        "accepted counts stay within the standard tables");

  const std::string_view storage = description.storage();
  check(storage == file, "the description keeps the file's own bytes");

  const std::string_view names_field = file.substr(12, length(header->names_size) - 1);
  std::string joined;
  for (const std::string_view name : description.names()) {
    if (name.data() != storage.data() + 12) joined += '|';
    joined += name;
  }
  check(joined == names_field, "the names split the name field");
  // Only the section's last byte must be NUL; earlier ones are text too.
  check(suite::is_valid_utf8(names_field), "the name field is text");

  const std::size_t number_width = header->magic == 01036 ? 4 : 2;
  const std::size_t booleans = 12 + length(header->names_size);
  const std::size_t numbers = (booleans + boolean_count + 1) & ~std::size_t{1};
  const std::size_t table = numbers + number_count * number_width + string_count * 2;
  const std::size_t table_end = table + length(header->table_size);
  check(table_end <= file.size(), "an accepted file holds its whole string table");

  // Names are found by linear search, so looking up every capability costs
  // hundreds of parses; each input checks the positions of one residue
  // modulo kStride, chosen by its size, so that inputs together cover all.
  const std::size_t first = file.size() % kStride;
  using suite::CapabilityKind;
  const auto boolean_names = suite::capability_names(CapabilityKind::Boolean);
  for (std::size_t i = first; i < boolean_names.size(); i += kStride)
    check(!description.flag(boolean_names[i]) || (i < boolean_count && file[booleans + i] == 1),
          "a flag is set only by a byte 1 in the boolean section");

  const std::uint32_t absent = number_width == 4 ? 0xFFFFFFFF : 0xFFFF;
  const auto number_names = suite::capability_names(CapabilityKind::Number);
  for (std::size_t i = first; i < number_names.size(); i += kStride) {
    const std::optional<std::uint32_t> value = description.number(number_names[i]);
    if (!value) continue;
    check(i < number_count, "a number lies within the number section");
    check(*value != absent && (number_width == 4 || *value <= 0xFFFF),
          "a number is a stored value other than the absent marker");
  }

  const auto string_names = suite::capability_names(CapabilityKind::String);
  for (std::size_t i = first; i < string_names.size(); i += kStride) {
    const std::optional<std::string_view> value = description.string(string_names[i]);
    if (!value) continue;
    check(i < string_count, "a string lies within the offset section");
    // A cancelled string is empty and may lie anywhere.
    if (value->empty()) continue;
    const auto start = reinterpret_cast<std::uintptr_t>(value->data()) -
                       reinterpret_cast<std::uintptr_t>(storage.data());
    check(start >= table && start + value->size() < table_end,
          "a string and its NUL lie within the string table");
    check(storage[start + value->size()] == '\0' && !value->contains('\0'),
          "a string ends at its NUL");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file = suite::fuzz::as_text(data, size);
  const std::optional<suite::TerminalDescription> description =
      suite::parse_terminfo(std::string(file));
  if (description) check_description(*description, file);
  return 0;
}
