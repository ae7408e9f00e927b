#pragma once
// Expanding the parameterised strings of terminfo capabilities, such as the
// colour to select.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace suite {

// Why a capability string could not be expanded.
struct ExpansionError {
  std::string message;

  friend bool operator==(const ExpansionError&, const ExpansionError&) = default;
};

// The variables that %PA..%PZ set and %gA..%gZ get. They keep their values
// from one expansion to the next that is given the same set; each starts as
// 0. The variables %Pa..%Pz and %ga..%gz start as 0 in every expansion.
struct StaticVariables {
  std::array<std::int32_t, 26> values{};
};

// The largest width, and the largest precision, that a format may ask for.
inline constexpr std::size_t kMaxFormatWidth = 10000;

// Expands `capability` with the numbers `parameters`: the first nine count,
// and the missing ones are 0. Only "%" starts an operation; every other
// byte, including delay requests such as "$<5>", is copied. The operations
// are those of terminfo(5), with these choices where it leaves room:
//  - Every value is a 32-bit number, since callers pass no strings: %s and
//    %l find a number and fail with "non-number on stack with %s" and "a
//    non-str was used with %l".
//  - Arithmetic wraps; %/ and %m by 0 give 0, and INT_MIN %/ -1 gives INT_MIN.
//  - %c writes the low byte of the number, and 0 as 0200, which terminals
//    that strip the eighth bit read as NUL.
//  - %+ and %- are arithmetic, so the flags "-" and "+" need a ":" before
//    them, as in "%:-5d". Formats are "%[:][-+# 0][width][.precision]" and one
//    of "doxXs", read as printf(3) reads them.
//  - %p wants a digit 1 to 9 and %{ decimal digits up to 2147483647; another
//    byte there, or an unknown operation, fails with "unrecognized format
//    option " and that byte as a character.
//  - Parts that a condition skips are passed over looking only at the byte
//    after each "%", so nothing in them can fail. An operation that the end
//    of `capability` cuts short does nothing.
// Bounds: widths and precisions above kMaxFormatWidth fail. Every push takes
// at least two bytes of `capability`, so the stack holds at most
// capability.size() / 2 numbers; each operation adds at most
// kMaxFormatWidth + 2 bytes to the result.
std::expected<std::string, ExpansionError> expand_capability(
    std::string_view capability, std::span<const std::int32_t> parameters,
    StaticVariables& statics);

}  // namespace suite
