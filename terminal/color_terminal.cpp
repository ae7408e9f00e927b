/*
 * Builds ColorTerminal on a terminal description. The constructor works out the colour count once.
 * The append methods expand the description's capabilities into strings the caller owns, while
 * write and flush pass text straight to standard output. Every expansion shares one set of static
 * variables that lasts as long as the terminal. open_color_terminal finds the description through
 * the environment and the terminfo database.
 */
#include "terminal/color_terminal.hpp"

#include <utility>

#include "platform/standard_output.hpp"
#include "terminal/terminfo_lookup.hpp"

namespace suite {
namespace {

std::uint32_t count_colors(const TerminalDescription& description) {
  const std::optional<std::uint32_t> colors = description.number("colors");
  // Colours count only when both the foreground and the background can be set; "colors" of 8 with
  // no setab gives 0.
  if (!colors || !description.string("setaf") || !description.string("setab")) return 0;
  return *colors;
}

}  // namespace

ColorTerminal::ColorTerminal(TerminalDescription description)
    : description_(std::move(description)), color_count_(count_colors(description_)) {}

IoResult<> ColorTerminal::write(std::string_view text) { return standard_output().write(text); }

IoResult<> ColorTerminal::flush() { return standard_output().flush(); }

IoResult<> ColorTerminal::append_foreground_sequence(std::string& out, std::uint32_t colour) {
  // With 8 colours, colour 10 becomes 2; with 16 colours it stays 10; with 2 colours, 9 becomes 1.
  if (colour >= color_count_ && colour >= 8 && colour <= 15) colour -= 8;
  const std::optional<std::string_view> setaf = description_.string("setaf");
  // A colour still out of range appends nothing and succeeds.
  if (colour >= color_count_ || !setaf) return {};
  // Palette numbers beyond INT32_MAX wrap, as the expansion's numbers do.
  const std::int32_t parameters[] = {static_cast<std::int32_t>(colour)};
  return append_expansion(out, *setaf, parameters);
}

IoResult<> ColorTerminal::append_reset_sequence(std::string& out) {
  for (const std::string_view name : {"sgr0", "sgr", "op"}) {
    if (const std::optional<std::string_view> reset = description_.string(name))
      return append_expansion(out, *reset, {});
  }
  return {};
}

IoResult<> ColorTerminal::append_expansion(std::string& out, std::string_view capability,
                                           std::span<const std::int32_t> parameters) {
  // statics_ carries the upper-case %P/%g variables from one expansion to the next.
  const auto sequence = expand_capability(capability, parameters, statics_);
  if (!sequence)
    return std::unexpected(IoError::custom(ErrorKind::InvalidData, sequence.error().message));
  out += *sequence;
  return {};
}

std::optional<ColorTerminal> open_color_terminal() {
  auto description =
      look_up_terminal_description(read_terminfo_variables(), password_database_home);
  if (!description) return std::nullopt;
  return ColorTerminal(std::move(*description));
}

}  // namespace suite
