#pragma once
// Numbers as report text, without locale and without allocation of their own.

#include <cstdint>
#include <string>

namespace suite {

// Appends `value` in decimal: no sign, no grouping, no leading zeros.
void append_decimal(std::string& out, std::uint64_t value);

// The letters of hexadecimal digits.
enum class HexLetters : std::uint8_t { lower, upper };

// Appends `value` in hexadecimal, without a prefix, in at least
// `min_digits` digits (with leading zeros where it has fewer).
void append_hex(std::string& out, std::uint64_t value, std::size_t min_digits = 1,
                HexLetters letters = HexLetters::lower);

// Appends `value` in fixed-point notation with `digits` digits after the
// point, rounded to nearest with ties to even, e.g. 1.125 with 2 gives 1.12.
// `digits` is at most 40.
void append_fixed(std::string& out, double value, int digits);

// Appends the shortest decimal text that reads back as `value` (of equally
// short texts, the one nearest it) in positional notation: never an
// exponent, no trailing zeros after the point and no point at all for a
// whole number, e.g. 0.000004306, 1.5 or 3.
void append_shortest(std::string& out, double value);

}  // namespace suite
