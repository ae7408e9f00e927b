#include "terminal/color_terminal.hpp"

#include <utility>

#include "platform/standard_output.hpp"
#include "terminal/terminfo_lookup.hpp"

namespace suite {
namespace {

std::uint32_t count_colors(const TerminalDescription& description) {
  const std::optional<std::uint32_t> colors = description.number("colors");
  if (!colors || !description.string("setaf") || !description.string("setab")) return 0;
  return *colors;
}

}  // namespace

ColorTerminal::ColorTerminal(TerminalDescription description)
    : description_(std::move(description)), color_count_(count_colors(description_)) {}

IoResult<> ColorTerminal::write(std::string_view text) { return standard_output().write(text); }

IoResult<> ColorTerminal::flush() { return standard_output().flush(); }

IoResult<bool> ColorTerminal::set_foreground_color(std::uint32_t colour) {
  if (colour >= color_count_ && colour >= 8 && colour <= 15) colour -= 8;
  const std::optional<std::string_view> setaf = description_.string("setaf");
  if (colour >= color_count_ || !setaf) return false;
  // Palette numbers beyond INT32_MAX wrap, as the expansion's numbers do.
  const std::int32_t parameters[] = {static_cast<std::int32_t>(colour)};
  SUITE_TRY(write_expansion(*setaf, parameters));
  return true;
}

IoResult<bool> ColorTerminal::reset_attributes() {
  for (const std::string_view name : {"sgr0", "sgr", "op"}) {
    if (const std::optional<std::string_view> reset = description_.string(name)) {
      SUITE_TRY(write_expansion(*reset, {}));
      return true;
    }
  }
  return false;
}

IoResult<> ColorTerminal::write_expansion(std::string_view capability,
                                          std::span<const std::int32_t> parameters) {
  const auto sequence = expand_capability(capability, parameters, statics_);
  if (!sequence)
    return std::unexpected(IoError::custom(ErrorKind::InvalidData, sequence.error().message));
  return write(*sequence);
}

std::optional<ColorTerminal> open_color_terminal() {
  auto description =
      look_up_terminal_description(read_terminfo_variables(), password_database_home);
  if (!description) return std::nullopt;
  return ColorTerminal(std::move(*description));
}

}  // namespace suite
