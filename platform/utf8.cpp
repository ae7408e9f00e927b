/*
 * Decodes UTF-8 one scalar at a time in order to validate it, copy it with replacements for
 * ill-formed bytes, or quote it with escapes. Each public function walks the bytes with decode_at
 * and advances by the length that decode_at returns. For ill-formed input that length is the
 * maximal ill-formed subsequence, so each such run gets one U+FFFD, or one \x escape per byte.
 */
#include "platform/utf8.hpp"

#include <cstdint>

#include "platform/number_format.hpp"

namespace suite {
namespace {

// One step of decoding: a scalar value and its length, or, when `valid` is
// false, the length of the maximal ill-formed subsequence at that position.
struct DecodedScalar {
  bool valid;
  std::size_t length;
  char32_t scalar;
};

// Rejects overlongs, surrogates and values above U+10FFFF by narrowing the range allowed for the
// second byte. For example, ED A0 80 fails at its second byte, because after ED that byte must be
// at most 9F, so the result has length 1.
DecodedScalar decode_at(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) {
    return static_cast<std::uint8_t>(bytes[at + i]);
  };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return {true, 1, lead};

  std::size_t length = 0;
  char32_t scalar = 0;
  std::uint8_t second_low = 0x80;  // the range of the second byte depends on
  std::uint8_t second_high = 0xBF; // the lead byte (no overlongs, surrogates)
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    scalar = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    scalar = lead & 0x0F;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    scalar = lead & 0x07;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    // Lone continuation bytes 80 to BF, the overlong leads C0 and C1, and the bytes F5 to FF can't
    // start a sequence.
    return {false, 1, 0};
  }

  for (std::size_t i = 1; i < length; ++i) {
    // A sequence cut off by the end: the bytes read so far count as one ill-formed subsequence, so
    // E2 82 at the end gives length 2.
    if (at + i >= bytes.size()) return {false, i, 0};
    const std::uint8_t next = byte(i);
    const std::uint8_t low = i == 1 ? second_low : 0x80;
    const std::uint8_t high = i == 1 ? second_high : 0xBF;
    // The length is i, so the offending byte is not consumed and is decoded again as the start of
    // the next sequence.
    if (next < low || next > high) return {false, i, 0};
    scalar = (scalar << 6) | (next & 0x3F);
  }
  return {true, length, scalar};
}

bool is_control(char32_t scalar) {
  return scalar < 0x20 || (scalar >= 0x7F && scalar <= 0x9F);
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const DecodedScalar decoded = decode_at(bytes, at);
    if (!decoded.valid) return false;
    at += decoded.length;
  }
  return true;
}

void append_lossy_utf8(std::string& out, std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const DecodedScalar decoded = decode_at(bytes, at);
    if (decoded.valid)
      out.append(bytes.substr(at, decoded.length));
    else
      out += "\xEF\xBF\xBD";
    at += decoded.length;
  }
}

void append_quoted(std::string& out, std::string_view bytes) {
  out += '"';
  for (std::size_t at = 0; at < bytes.size();) {
    const DecodedScalar decoded = decode_at(bytes, at);
    if (!decoded.valid) {
      for (std::size_t i = 0; i < decoded.length; ++i) {
        out += "\\x";
        append_hex(out, static_cast<std::uint8_t>(bytes[at + i]), 2, HexLetters::upper);
      }
    } else {
      switch (decoded.scalar) {
        case U'"': out += "\\\""; break;
        case U'\\': out += "\\\\"; break;
        case U'\n': out += "\\n"; break;
        case U'\r': out += "\\r"; break;
        case U'\t': out += "\\t"; break;
        case U'\0': out += "\\0"; break;
        default:
          if (is_control(decoded.scalar)) {
            out += "\\u{";
            append_hex(out, decoded.scalar);
            out += '}';
          } else {
            out.append(bytes.substr(at, decoded.length));
          }
      }
    }
    at += decoded.length;
  }
  out += '"';
}

}  // namespace suite
