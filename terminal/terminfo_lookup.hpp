#pragma once
// Finding the terminal's description from the environment and the
// terminfo database.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/terminal_description.hpp"

namespace suite {

// The environment variables that the lookup reads; each is absent when unset.
// TERM and TERMINFO_DIRS also count as absent when they are not UTF-8; the
// others are paths and compared bytes, so any bytes do.
struct TerminfoVariables {
  std::optional<std::string_view> term = std::nullopt;
  std::optional<std::string_view> terminfo = std::nullopt;
  std::optional<std::string_view> terminfo_dirs = std::nullopt;
  std::optional<std::string_view> home = std::nullopt;
  std::optional<std::string_view> msyscon = std::nullopt;
};

// The lookup's variables from the process's environment.
TerminfoVariables read_terminfo_variables();

// Where the current user's home directory is when HOME does not say.
using HomeSource = std::optional<std::string> (*)();

// The current user's home directory in the password database, if it has one.
std::optional<std::string> password_database_home();

// The directories to search, in order: TERMINFO; then either the pieces of
// TERMINFO_DIRS, an empty one standing for /usr/share/terminfo, or the
// home directory's .terminfo and the standard directories. `user_home` is
// asked only when HOME is absent or empty and the home directory is needed.
std::vector<std::string> terminfo_directories(const TerminfoVariables& variables,
                                              HomeSource user_home);

// The first of the candidates for `term` under `directories` that exists,
// whatever its type: for each directory that exists, the entry `term` in its
// subdirectory named by the first character, then in the one named by that
// character's code in hexadecimal. Nothing for an empty `term`.
std::optional<std::string> find_terminfo_file(std::string_view term,
                                              std::span<const std::string> directories);

// The description for `variables`: the file that find_terminfo_file finds;
// when there is none or it is malformed, the built-in cygwin description if
// MSYSCON is "mintty.exe". Nothing when TERM is absent. Never reports why.
std::optional<TerminalDescription> look_up_terminal_description(
    const TerminfoVariables& variables, HomeSource user_home);

}  // namespace suite
