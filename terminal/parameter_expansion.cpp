#include "terminal/parameter_expansion.hpp"

#include "platform/try.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <optional>
#include <vector>

namespace suite {
namespace {

constexpr std::size_t kParameterCount = 9;

constexpr std::string_view kStackEmpty = "stack is empty";

// The bytes that start a format with flags, a width or a precision.
constexpr std::string_view kFormatStarts = ":# .0123456789";
constexpr std::string_view kFlags = "-+# 0";
constexpr std::string_view kConversions = "doxXs";

using BinaryOperation = std::int32_t (*)(std::int32_t, std::int32_t);

// Arithmetic on the 32-bit pattern, which wraps where int32_t would overflow.
std::uint32_t bits(std::int32_t value) { return static_cast<std::uint32_t>(value); }
std::int32_t number(std::uint32_t bits) { return static_cast<std::int32_t>(bits); }

// In 64 bits, so that INT_MIN / -1 cannot trap; the result wraps.
std::int32_t divide(std::int32_t x, std::int32_t y) {
  if (y == 0) return 0;
  return number(static_cast<std::uint32_t>(std::int64_t{x} / y));
}

std::int32_t modulo(std::int32_t x, std::int32_t y) {
  if (y == 0) return 0;
  return static_cast<std::int32_t>(std::int64_t{x} % y);
}

// Each pops y, then x, and pushes x op y.
constexpr std::pair<char, BinaryOperation> kBinaryOperations[] = {
    {'+', [](std::int32_t x, std::int32_t y) { return number(bits(x) + bits(y)); }},
    {'-', [](std::int32_t x, std::int32_t y) { return number(bits(x) - bits(y)); }},
    {'*', [](std::int32_t x, std::int32_t y) { return number(bits(x) * bits(y)); }},
    {'/', divide},
    {'m', modulo},
    {'&', [](std::int32_t x, std::int32_t y) { return x & y; }},
    {'|', [](std::int32_t x, std::int32_t y) { return x | y; }},
    {'^', [](std::int32_t x, std::int32_t y) { return x ^ y; }},
    {'=', [](std::int32_t x, std::int32_t y) -> std::int32_t { return x == y; }},
    {'>', [](std::int32_t x, std::int32_t y) -> std::int32_t { return x > y; }},
    {'<', [](std::int32_t x, std::int32_t y) -> std::int32_t { return x < y; }},
    {'A', [](std::int32_t x, std::int32_t y) -> std::int32_t { return x != 0 && y != 0; }},
    {'O', [](std::int32_t x, std::int32_t y) -> std::int32_t { return x != 0 || y != 0; }},
};

std::unexpected<ExpansionError> fail(std::string_view message) {
  return std::unexpected(ExpansionError{std::string(message)});
}

// The byte is shown as the character of that code, so that the message is
// text whatever the capability holds.
std::unexpected<ExpansionError> unrecognized(char byte) {
  std::string message = "unrecognized format option ";
  const auto code = static_cast<unsigned char>(byte);
  if (code < 0x80) {
    message += byte;
  } else {
    message += static_cast<char>(0xC0 | code >> 6);
    message += static_cast<char>(0x80 | (code & 0x3F));
  }
  return std::unexpected(ExpansionError{std::move(message)});
}

// How a format prints its number, as printf reads its flags.
struct Format {
  bool left = false;       // "-": pad on the right
  bool sign = false;       // "+": a plus before non-negative decimals
  bool space = false;      // " ": a space before non-negative decimals
  bool alternate = false;  // "#": a leading 0 in octal, 0x or 0X in hex
  bool zero = false;       // "0": pad with zeros
  std::size_t width = 0;
  std::optional<std::size_t> precision;
  char conversion = 'd';
};

// The digits of `magnitude` in the base of `format`'s conversion, one of
// "doxX", with the zeros that its precision, and "#" in octal, ask for.
std::string digits_of(std::uint32_t magnitude, const Format& format) {
  const char conversion = format.conversion;
  const int base = conversion == 'd' ? 10 : conversion == 'o' ? 8 : 16;
  char buffer[16];
  char* end = std::to_chars(buffer, std::end(buffer), magnitude, base).ptr;
  if (conversion == 'X')
    std::transform(buffer, end, buffer, [](char c) {
      return c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c;
    });
  std::string digits(buffer, end);
  if (format.precision) {
    if (*format.precision == 0 && magnitude == 0) digits.clear();
    if (digits.size() < *format.precision)
      digits.insert(0, *format.precision - digits.size(), '0');
  }
  if (format.alternate && conversion == 'o' && !digits.starts_with('0'))
    digits.insert(0, 1, '0');
  return digits;
}

// What goes before the digits: the sign of a decimal, or 0x or 0X for "#"
// in hex.
std::string_view prefix_of(bool negative, std::uint32_t magnitude, const Format& format) {
  const char conversion = format.conversion;
  const bool decimal = conversion == 'd';
  if (negative) return "-";
  if (decimal && format.sign) return "+";
  if (decimal && format.space) return " ";
  const bool hex = conversion == 'x' || conversion == 'X';
  if (format.alternate && hex && magnitude != 0) return conversion == 'x' ? "0x" : "0X";
  return {};
}

// Appends `value` as `format` says; the conversion is one of "doxX".
void append_number(std::string& out, std::int32_t value, const Format& format) {
  const bool negative = format.conversion == 'd' && value < 0;
  const std::uint32_t magnitude = negative ? 0u - bits(value) : bits(value);
  const std::string digits = digits_of(magnitude, format);
  const std::string_view prefix = prefix_of(negative, magnitude, format);

  // printf ignores "0" when the number has a precision or is left-aligned.
  const bool zero_pad = format.zero && !format.left && !format.precision;
  const std::size_t size = prefix.size() + digits.size();
  const std::size_t padding = format.width > size ? format.width - size : 0;
  if (!format.left && !zero_pad) out.append(padding, ' ');
  out.append(prefix);
  if (zero_pad) out.append(padding, '0');
  out.append(digits);
  if (format.left) out.append(padding, ' ');
}

// One expansion: reads the capability an operation at a time and keeps the
// stack, the variables and the result.
class Expansion {
 public:
  Expansion(std::string_view capability, std::span<const std::int32_t> parameters,
            StaticVariables& statics)
      : text_(capability), statics_(statics) {
    std::copy_n(parameters.begin(), std::min(parameters.size(), kParameterCount),
                parameters_.begin());
  }

  std::expected<std::string, ExpansionError> run() {
    while (next_ < text_.size()) {
      const std::size_t percent = std::min(text_.find('%', next_), text_.size());
      result_.append(text_.substr(next_, percent - next_));
      next_ = percent + 1;
      if (percent == text_.size()) break;
      const std::optional<char> code = take();
      if (!code) break;
      SUITE_TRY(execute(*code));
    }
    return std::move(result_);
  }

 private:
  std::optional<char> take() {
    if (next_ >= text_.size()) return std::nullopt;
    return text_[next_++];
  }

  // Runs the operation that `code`, the byte after a "%", starts, reading
  // its operands from the capability.
  std::expected<void, ExpansionError> execute(char code) {
    if (const auto* binary = std::ranges::find(kBinaryOperations, code,
                                               &std::pair<char, BinaryOperation>::first);
        binary != std::end(kBinaryOperations)) {
      SUITE_TRY_ASSIGN(const auto y, pop());
      SUITE_TRY_ASSIGN(const auto x, pop());
      stack_.push_back(binary->second(x, y));
      return {};
    }
    if (kFormatStarts.contains(code)) return format(code);
    switch (code) {
      case '%': result_ += '%'; return {};
      case 'c': return print_character();
      case 'd': case 'o': case 'x': case 'X': case 's': {
        Format plain;
        plain.conversion = code;
        return print(plain);
      }
      case 'p': return push_parameter();
      case 'P': return set_variable();
      case 'g': return get_variable();
      case '\'': return push_character();
      case '{': return push_integer();
      case 'l': return push_length();
      case '!': return apply([](std::int32_t x) -> std::int32_t { return x == 0; });
      case '~': return apply([](std::int32_t x) { return ~x; });
      case 'i': increment_first_parameters(); return {};
      case '?': case ';': return {};  // they only mark where conditionals begin and end
      case 't': return test();
      case 'e': skip(false); return {};  // the then-part ran: skip the else-part
    }
    return unrecognized(code);
  }

  std::expected<std::int32_t, ExpansionError> pop() {
    if (stack_.empty()) return fail(kStackEmpty);
    const std::int32_t value = stack_.back();
    stack_.pop_back();
    return value;
  }

  std::expected<void, ExpansionError> apply(std::int32_t (*unary)(std::int32_t)) {
    SUITE_TRY_ASSIGN(const auto value, pop());
    stack_.push_back(unary(value));
    return {};
  }

  std::expected<void, ExpansionError> print_character() {
    SUITE_TRY_ASSIGN(const auto value, pop());
    result_ += value == 0 ? '\200' : static_cast<char>(value);
    return {};
  }

  std::expected<void, ExpansionError> print(const Format& format) {
    SUITE_TRY_ASSIGN(const auto value, pop());
    if (format.conversion == 's') return fail("non-number on stack with %s");
    append_number(result_, value, format);
    return {};
  }

  std::expected<void, ExpansionError> push_length() {
    SUITE_TRY(pop());
    return fail("a non-str was used with %l");
  }

  std::expected<void, ExpansionError> push_parameter() {
    const std::optional<char> digit = take();
    if (!digit) return {};
    if (*digit < '1' || *digit > '9') return unrecognized(*digit);
    stack_.push_back(parameters_[static_cast<std::size_t>(*digit - '1')]);
    return {};
  }

  // The variable that the byte after %P or %g names, or nothing when the
  // capability ends there; `bad_name` when the byte is not a letter.
  std::expected<std::int32_t*, ExpansionError> variable(std::string_view bad_name) {
    const std::optional<char> name = take();
    if (!name) return nullptr;
    if (*name >= 'a' && *name <= 'z') return &dynamic_[static_cast<std::size_t>(*name - 'a')];
    if (*name >= 'A' && *name <= 'Z')
      return &statics_.values[static_cast<std::size_t>(*name - 'A')];
    return fail(bad_name);
  }

  std::expected<void, ExpansionError> set_variable() {
    SUITE_TRY_ASSIGN(const auto target, variable("bad variable name in %P"));
    if (target == nullptr) return {};
    SUITE_TRY_ASSIGN(const auto value, pop());
    *target = value;
    return {};
  }

  std::expected<void, ExpansionError> get_variable() {
    SUITE_TRY_ASSIGN(const auto source, variable("bad variable name in %g"));
    if (source != nullptr) stack_.push_back(*source);
    return {};
  }

  std::expected<void, ExpansionError> push_character() {
    const std::optional<char> value = take();
    const std::optional<char> quote = take();
    if (!quote) return {};
    if (*quote != '\'') return fail("malformed character constant");
    stack_.push_back(static_cast<unsigned char>(*value));
    return {};
  }

  std::expected<void, ExpansionError> push_integer() {
    std::int32_t value = 0;
    for (std::optional<char> digit; (digit = take()) != '}';) {
      if (!digit) return {};
      if (*digit < '0' || *digit > '9') return unrecognized(*digit);
      const int units = *digit - '0';
      if (value > (INT32_MAX - units) / 10) return fail("int constant too large");
      value = value * 10 + units;
    }
    stack_.push_back(value);
    return {};
  }

  // Reads "[:][flags][width][.precision]conversion" from its first byte on
  // and prints the number on top of the stack with it.
  std::expected<void, ExpansionError> format(char first) {
    Format format;
    std::optional<char> next = first;
    if (next == ':') next = take();
    for (; next && kFlags.contains(*next); next = take()) {
      switch (*next) {
        case '-': format.left = true; break;
        case '+': format.sign = true; break;
        case '#': format.alternate = true; break;
        case ' ': format.space = true; break;
        case '0': format.zero = true; break;
      }
    }
    if (!read_decimal(next, format.width)) return fail("format width overflow");
    if (next == '.') {
      next = take();
      if (!read_decimal(next, format.precision.emplace()))
        return fail("format precision overflow");
    }
    if (!next) return {};
    if (!kConversions.contains(*next)) return fail("invalid format specifier");
    format.conversion = *next;
    return print(format);
  }

  // Reads digits from `next` on into `value`, leaving in `next` the byte
  // after them; false when the value exceeds kMaxFormatWidth.
  bool read_decimal(std::optional<char>& next, std::size_t& value) {
    for (; next && *next >= '0' && *next <= '9'; next = take()) {
      value = value * 10 + static_cast<std::size_t>(*next - '0');
      if (value > kMaxFormatWidth) return false;
    }
    return true;
  }

  void increment_first_parameters() {
    for (std::int32_t& parameter : std::span(parameters_).first(2))
      parameter = number(bits(parameter) + 1);
  }

  std::expected<void, ExpansionError> test() {
    SUITE_TRY_ASSIGN(const auto condition, pop());
    if (condition == 0) skip(true);
    return {};
  }

  // Skips to just after the %; that ends the current conditional, or with
  // `to_else`, to just after its next %e if that comes first; conditionals
  // nested in the skipped part are passed over whole. Like the terminfo
  // libraries, this looks only at the byte after each "%".
  void skip(bool to_else) {
    std::size_t depth = 0;
    while (next_ < text_.size()) {
      if (text_[next_++] != '%') continue;
      const std::optional<char> code = take();
      if (code == '?') {
        ++depth;
      } else if (code == ';') {
        if (depth == 0) return;
        --depth;
      } else if (code == 'e' && to_else && depth == 0) {
        return;
      }
    }
  }

  std::string_view text_;
  std::size_t next_ = 0;
  std::array<std::int32_t, kParameterCount> parameters_{};
  std::array<std::int32_t, 26> dynamic_{};
  StaticVariables& statics_;
  std::vector<std::int32_t> stack_;
  std::string result_;
};

}  // namespace

std::expected<std::string, ExpansionError> expand_capability(
    std::string_view capability, std::span<const std::int32_t> parameters,
    StaticVariables& statics) {
  return Expansion(capability, parameters, statics).run();
}

}  // namespace suite
