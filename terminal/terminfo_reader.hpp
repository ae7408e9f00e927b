#pragma once
// Reading compiled terminfo files.

#include <optional>
#include <string>

#include "terminal/terminal_description.hpp"

namespace suite {

// The description held by the compiled file `bytes`, with 16-bit (magic 0432)
// or 32-bit (magic 01036) numbers; nothing when the file is malformed. What
// follows the string table, such as extended capabilities, is ignored.
std::optional<TerminalDescription> parse_terminfo(std::string bytes);

// The description in the compiled file at `path`, of whatever size: only the
// bytes that its header says the description takes are read. Nothing when
// the file cannot be opened or read, is not a regular file, or is malformed.
std::optional<TerminalDescription> read_terminfo_file(const char* path);

}  // namespace suite
