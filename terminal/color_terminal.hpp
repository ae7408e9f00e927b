#pragma once
// Standard output as a terminal whose description says how to colour text.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/io_error.hpp"
#include "terminal/parameter_expansion.hpp"
#include "terminal/terminal_description.hpp"

namespace suite {

// Standard output driven by a terminal description. Each write takes the
// standard-output lock for itself.
class ColorTerminal {
 public:
  // The terminal that `description` describes.
  explicit ColorTerminal(TerminalDescription description);

  // Writes all of `text` to standard output.
  IoResult<> write(std::string_view text);
  // Writes out what standard output holds back.
  IoResult<> flush();

  // Appends to `out` the sequence that selects the palette colour `colour`
  // for the text that follows; nothing when the terminal has no such
  // colour. A bright colour 8 to 15 that the terminal lacks becomes its base
  // colour. Fails with InvalidData when the capability cannot be expanded.
  IoResult<> append_foreground_sequence(std::string& out, std::uint32_t colour);
  // Appends to `out` the first of sgr0, sgr and op that the description
  // has; nothing when it has none. Fails as append_foreground_sequence.
  IoResult<> append_reset_sequence(std::string& out);

  // The number of colours: "colors" when the description can set both the
  // foreground and the background colour, else 0.
  std::uint32_t color_count() const { return color_count_; }

 private:
  IoResult<> append_expansion(std::string& out, std::string_view capability,
                              std::span<const std::int32_t> parameters);

  TerminalDescription description_;
  std::uint32_t color_count_;
  StaticVariables statics_;
};

// The terminal that the environment and the terminfo database describe for
// standard output, or nothing; never reports why.
std::optional<ColorTerminal> open_color_terminal();

}  // namespace suite
