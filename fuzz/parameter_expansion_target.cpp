// Fuzzing expand_capability with a capability string and parameters.
//
// Input: one byte whose value modulo 10 is the number of parameters, that
// many 32-bit little-endian parameters, then the capability up to the first
// NUL (capabilities come from NUL-terminated strings, so none holds a NUL)
// and after it a second capability, expanded with the same static variables.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.hpp"
#include "fuzz/property_check.hpp"
#include "platform/utf8.hpp"
#include "terminal/parameter_expansion.hpp"

namespace {

using suite::fuzz::check;

// The messages an expansion may fail with, but for the unrecognized byte's.
constexpr std::string_view kMessages[] = {
    "stack is empty",
    "a non-str was used with %l",
    "bad variable name in %P",
    "bad variable name in %g",
    "malformed character constant",
    "int constant too large",
    "format width overflow",
    "invalid format specifier",
    "format precision overflow",
    "non-number on stack with %s",
};
constexpr std::string_view kUnrecognized = "unrecognized format option ";

bool known_message(std::string_view message) {
  if (std::ranges::find(kMessages, message) != std::end(kMessages)) return true;
  if (!message.starts_with(kUnrecognized)) return false;
  // The byte, shown as the character of its code: one or two bytes of UTF-8.
  const std::string_view shown = message.substr(kUnrecognized.size());
  return suite::is_valid_utf8(shown) && (shown.size() == 1 || shown.size() == 2);
}

// The bound of the header: the literal bytes, and at most kMaxFormatWidth + 2
// bytes for each operation, which takes at least two bytes of the capability.
std::size_t output_bound(std::string_view capability) {
  return capability.size() + capability.size() / 2 * (suite::kMaxFormatWidth + 2);
}

bool same_statics(const suite::StaticVariables& a, const suite::StaticVariables& b) {
  return a.values == b.values;
}

// Expands `capability` and checks what any single expansion must satisfy.
std::expected<std::string, suite::ExpansionError> expand_checked(
    std::string_view capability, std::span<const std::int32_t> parameters,
    suite::StaticVariables& statics) {
  const suite::StaticVariables before = statics;
  auto result = suite::expand_capability(capability, parameters, statics);
  if (!capability.contains("%P"))
    check(same_statics(before, statics), "only %P changes static variables");
  if (!result) {
    check(known_message(result.error().message), "a failure has a known message");
    return result;
  }
  check(result->size() <= output_bound(capability), "the output stays within its bound");
  const std::size_t percent = capability.find('%');
  if (percent == std::string_view::npos)
    check(*result == capability, "a capability without operations is copied");
  check(result->starts_with(capability.substr(0, percent)),
        "the bytes before the first operation are copied");
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  const std::size_t count = data[0] % 10;
  if (size < 1 + 4 * count) return -1;
  std::vector<std::int32_t> parameters(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, data + 1 + 4 * i, 4);
    parameters[i] = static_cast<std::int32_t>(bits);
  }
  const std::string_view rest = suite::fuzz::as_text(data + 1 + 4 * count, size - 1 - 4 * count);
  const std::size_t nul = rest.find('\0');
  const std::string_view capability = rest.substr(0, nul);

  suite::StaticVariables statics;
  const auto result = expand_checked(capability, parameters, statics);

  // Missing parameters are 0, and those after the ninth do not count.
  std::array<std::int32_t, 10> padded{};
  std::ranges::copy(parameters, padded.begin());
  padded[9] = 0x5A5A5A5A;
  suite::StaticVariables padded_statics;
  check(suite::expand_capability(capability, padded, padded_statics) == result &&
            same_statics(statics, padded_statics),
        "only the first nine parameters count, and missing ones are 0");

  if (nul != std::string_view::npos)
    (void)expand_checked(rest.substr(nul + 1), parameters, statics);
  return 0;
}
