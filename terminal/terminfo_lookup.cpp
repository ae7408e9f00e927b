#include "terminal/terminfo_lookup.hpp"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <nss.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/environment.hpp"
#include "terminal/terminfo_reader.hpp"

namespace suite {
namespace {

constexpr std::string_view kSharedDirectory = "/usr/share/terminfo";

// Searched after the home directory's .terminfo when TERMINFO_DIRS is unset.
constexpr std::string_view kDefaultDirectories[] = {
    "/etc/terminfo", "/lib/terminfo", kSharedDirectory, "/boot/system/data/terminfo"};

// The password database's entries are usually well under this; a longer
// one is not worth more memory.
constexpr std::size_t kMaxPasswordEntrySize = 1 << 20;

std::optional<std::string_view> raw_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return value;
}

// `directory` and then `name`, as a path; an empty directory adds nothing.
std::string join(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && !path.ends_with('/')) path += '/';
  path += name;
  return path;
}

bool exists(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0;
}

// The UTF-8 bytes of the first character of the non-empty `text`, and the
// character's code.
std::pair<std::string_view, std::uint32_t> first_character(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  const std::string_view bytes = text.substr(0, length);
  std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (const char continuation : bytes.substr(1))
    code = code << 6 | (static_cast<unsigned char>(continuation) & 0x3F);
  return {bytes, code};
}

// The description that mintty users get when their system has none.
TerminalDescription builtin_cygwin_description() {
  constexpr NamedNumber numbers[] = {{"colors", 8}};
  constexpr NamedString strings[] = {{"sgr0", "\x1b[0m"},
                                     {"bold", "\x1b[1m"},
                                     {"setaf", "\x1b[3%p1%dm"},
                                     {"setab", "\x1b[4%p1%dm"}};
  return describe_terminal("cygwin", numbers, strings);
}

}  // namespace

TerminfoVariables read_terminfo_variables() {
  return {.term = environment_text("TERM"),
          .terminfo = raw_environment("TERMINFO"),
          .terminfo_dirs = environment_text("TERMINFO_DIRS"),
          .home = raw_environment("HOME"),
          .msyscon = raw_environment("MSYSCON")};
}

std::optional<std::string> password_database_home() {
#ifdef SUITE_STATIC_EXECUTABLE
  // A statically linked C library can safely use only the services built
  // into it: loading another service module (as the name service
  // configuration may ask for users not in /etc/passwd) crashes the process.
  // So the static executable reads the password database from its files.
  if (::__nss_configure_lookup("passwd", "files") != 0) return std::nullopt;
#endif
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024, '\0');
  for (;;) {
    passwd entry;
    passwd* found = nullptr;
    const int failure = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (failure == ERANGE && buffer.size() < kMaxPasswordEntrySize) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (failure != 0 || found == nullptr || entry.pw_dir == nullptr) return std::nullopt;
    return std::string(entry.pw_dir);
  }
}

std::vector<std::string> terminfo_directories(const TerminfoVariables& variables,
                                              HomeSource user_home) {
  std::vector<std::string> directories;
  if (variables.terminfo) directories.emplace_back(*variables.terminfo);
  if (variables.terminfo_dirs) {
    for (std::string_view rest = *variables.terminfo_dirs;;) {
      const std::size_t colon = std::min(rest.find(':'), rest.size());
      const std::string_view piece = rest.substr(0, colon);
      directories.emplace_back(piece.empty() ? kSharedDirectory : piece);
      if (colon == rest.size()) break;
      rest.remove_prefix(colon + 1);
    }
    return directories;
  }
  std::optional<std::string> home;
  if (variables.home && !variables.home->empty()) home.emplace(*variables.home);
  else home = user_home();
  if (home) directories.push_back(join(*home, ".terminfo"));
  directories.insert(directories.end(), std::begin(kDefaultDirectories),
                     std::end(kDefaultDirectories));
  return directories;
}

std::optional<std::string> find_terminfo_file(std::string_view term,
                                              std::span<const std::string> directories) {
  if (term.empty()) return std::nullopt;
  const auto [character, code] = first_character(term);
  char hex_digits[8];
  const std::string_view hexadecimal(
      hex_digits, std::to_chars(hex_digits, std::end(hex_digits), code, 16).ptr);
  for (const std::string& directory : directories) {
    if (!exists(directory)) continue;
    for (const std::string_view subdirectory : {character, hexadecimal}) {
      std::string candidate = join(join(directory, subdirectory), term);
      if (exists(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

std::optional<TerminalDescription> look_up_terminal_description(
    const TerminfoVariables& variables, HomeSource user_home) {
  if (!variables.term) return std::nullopt;
  // An empty TERM names no file, so the directories (and the password
  // database behind them) need not be consulted.
  if (!variables.term->empty()) {
    const std::vector<std::string> directories = terminfo_directories(variables, user_home);
    // The first file found decides: when it is malformed, no other is tried.
    if (const auto path = find_terminfo_file(*variables.term, directories))
      if (auto description = read_terminfo_file(path->c_str())) return description;
  }
  if (variables.msyscon == "mintty.exe") return builtin_cygwin_description();
  return std::nullopt;
}

}  // namespace suite
