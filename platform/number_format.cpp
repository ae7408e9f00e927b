#include "platform/number_format.hpp"

#include <charconv>

namespace suite {

void append_decimal(std::string& out, std::uint64_t value) {
  char text[20];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

void append_hex(std::string& out, std::uint64_t value, std::size_t min_digits,
                HexLetters letters) {
  const char* digits = letters == HexLetters::upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char text[16];
  std::size_t count = 0;
  do {
    text[count++] = digits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  if (count < min_digits) out.append(min_digits - count, '0');
  while (count > 0) out += text[--count];
}

namespace {

// Room for the 309 integer digits of the largest double, the point and up to
// 40 digits after it; also for the 326 characters of the smallest subnormal
// written positionally.
constexpr std::size_t kFixedCapacity = 352;

}  // namespace

void append_fixed(std::string& out, double value, int digits) {
  char text[kFixedCapacity];
  const auto result = std::to_chars(text, text + sizeof text, value,
                                    std::chars_format::fixed, digits);
  if (result.ec == std::errc()) out.append(text, result.ptr);
}

void append_shortest(std::string& out, double value) {
  // Fixed notation without a precision is the shortest round-trip form.
  char text[kFixedCapacity];
  const auto result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (result.ec == std::errc()) out.append(text, result.ptr);
}

}  // namespace suite
