/*
 * Tests the terminfo lookup in three layers. terminfo_directories builds the search list from a
 * TerminfoVariables. find_terminfo_file probes candidates under real temporary directories.
 * look_up_terminal_description reads a real compiled description and falls back to the built-in
 * cygwin one. Home sources are plain functions, and unwanted_user_home records a failure if
 * called. That check shows the password database is asked only when HOME is absent or empty and a
 * home directory is actually needed.
 */
#include "terminal/terminfo_lookup.hpp"

#include <algorithm>
#include <suite/suite.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support/test_files.hpp"

namespace terminfo_lookup {
using namespace suite;
namespace {

using Directories = std::vector<std::string>;

std::optional<std::string> no_user_home() { return std::nullopt; }
std::optional<std::string> passwd_home() { return "/from/passwd"; }
// Records a failure rather than stopping, then returns nothing so the lookup can go on as though
// no home were known.
std::optional<std::string> unwanted_user_home() {
  SUITE_CHECK(false, "the password database was consulted");
  return std::nullopt;
}

SUITE_TEST(searches_the_directories_the_variables_name) {
  const std::string_view shared = "/usr/share/terminfo";
  const Directories standard = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                                "/boot/system/data/terminfo"};
  // Appends the standard directories to the given prefix, which is the list expected whenever
  // TERMINFO_DIRS is unset.
  const auto after = [&](Directories first) {
    first.insert(first.end(), standard.begin(), standard.end());
    return first;
  };
  struct Case {
    const char* what;
    TerminfoVariables variables;
    HomeSource user_home;
    Directories expected;
  };
  // "/h/" gives "/h/.terminfo", because join adds a slash only when one is missing. An empty
  // TERMINFO is kept as a directory, while an empty TERMINFO_DIRS piece becomes the shared
  // directory.
  const Case cases[] = {
      {"HOME only", {.home = "/h"}, unwanted_user_home, after({"/h/.terminfo"})},
      {"TERMINFO first", {.terminfo = "/t", .home = "/h/"}, unwanted_user_home,
       after({"/t", "/h/.terminfo"})},
      {"HOME unset: the password database", {}, passwd_home,
       after({"/from/passwd/.terminfo"})},
      {"HOME empty: the password database", {.home = ""}, passwd_home,
       after({"/from/passwd/.terminfo"})},
      {"no home directory known", {.terminfo = "/t"}, no_user_home, after({"/t"})},
      {"TERMINFO_DIRS replaces home and standard directories",
       {.terminfo = "/t", .terminfo_dirs = "/a:/b", .home = "/h"}, unwanted_user_home,
       {"/t", "/a", "/b"}},
      {"TERMINFO_DIRS empty", {.terminfo_dirs = ""}, unwanted_user_home, {std::string(shared)}},
      {"empty pieces stand for the shared directory", {.terminfo_dirs = ":/a::/b:"},
       unwanted_user_home,
       {std::string(shared), "/a", std::string(shared), "/b", std::string(shared)}},
      {"TERMINFO empty is kept", {.terminfo = "", .terminfo_dirs = "/a"}, unwanted_user_home,
       {"", "/a"}},
  };
  for (const Case& c : cases) {
    const Directories directories = terminfo_directories(c.variables, c.user_home);
    SUITE_CHECK(directories == c.expected, c.what, "\n  got: ", directories,
                "\n  expected: ", c.expected);
  }
}

// letter has only the first-character subdirectory, hex has only the hexadecimal one (78 is the
// code of "x"), and both has the two, for checking which is tried first.
SUITE_TEST(finds_the_first_candidate_that_exists) {
  TemporaryDirectory root;
  const std::string letter = root.path("letter");
  const std::string hex = root.path("hex");
  const std::string both = root.path("both");
  const std::string empty = root.path("empty");
  const std::string missing = root.path("missing");
  root.file("letter/x/xterm");
  root.file("hex/78/xterm");
  root.file("both/78/xterm");
  root.file("both/x/xterm");
  root.path("empty/x/");
  root.file("letter/\xC3\xA9/\xC3\xA9t\xC3\xA9");
  root.file("hex/e9/\xC3\xA9t\xC3\xA9");
  // A directory named dir under 64, the code of "d", so a find does not need to be a regular file.
  root.path("hex/64/dir/");
  ::mkdir(empty.c_str(), 0700);

  struct Case {
    std::string term;
    Directories directories;
    std::optional<std::string> expected;
  };
  // {both} finds the "x" form because that subdirectory is tried before the hexadecimal one. With
  // {hex, letter}, the hexadecimal find in the first directory wins over any candidate in a later
  // directory.
  const Case cases[] = {
      {"xterm", {missing, empty, letter}, letter + "/x/xterm"},
      {"xterm", {hex}, hex + "/78/xterm"},
      {"xterm", {both}, both + "/x/xterm"},
      // The directories' order comes before the kind of candidate.
      {"xterm", {hex, letter}, hex + "/78/xterm"},
      {"xterm", {letter + "/", hex}, letter + "/x/xterm"},
      // The first character's code, not its first byte, names the directory.
      {"\xC3\xA9t\xC3\xA9", {hex}, hex + "/e9/\xC3\xA9t\xC3\xA9"},
      {"\xC3\xA9t\xC3\xA9", {letter}, letter + "/\xC3\xA9/\xC3\xA9t\xC3\xA9"},
      // Any type of entry counts.
      {"dir", {hex}, hex + "/64/dir"},
      {"xterm", {missing, empty}, std::nullopt},
      {"vt100", {letter, hex, both}, std::nullopt},
      {"", {letter, hex}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> found = find_terminfo_file(c.term, c.directories);
    SUITE_CHECK(found == c.expected, "\"", c.term, "\" in ", c.directories, " found ", found,
                ", expected ", c.expected);
  }
}

SUITE_TEST(reads_the_file_found_or_falls_back_for_mintty) {
  TemporaryDirectory root;
  const std::string good = root.path("good");
  const std::string bad = root.path("bad");
  const std::string empty = root.path("empty");
  const std::string colour8 = read_file(TERMINAL_TESTDATA "/c/colour8");
  SUITE_ASSERT(!colour8.empty());
  root.file("good/c/colour8", colour8);
  // The valid file without its last byte, placed under 63, the hexadecimal name for "c", so
  // putting bad before good makes the first find malformed.
  root.file("bad/63/colour8", colour8.substr(0, colour8.size() - 1));
  ::mkdir(empty.c_str(), 0700);
  const std::string bad_then_good = bad + ":" + good;

  struct Case {
    const char* what;
    TerminfoVariables variables;
    std::optional<std::string_view> name;
  };
  const Case cases[] = {
      {"found", {.term = "colour8", .terminfo_dirs = good}, "colour8"},
      {"found through TERMINFO", {.term = "colour8", .terminfo = good, .terminfo_dirs = empty},
       "colour8"},
      {"TERM unset", {.terminfo_dirs = good, .msyscon = "mintty.exe"}, std::nullopt},
      {"not found", {.term = "nowhere", .terminfo_dirs = good}, std::nullopt},
      {"not found, mintty", {.term = "nowhere", .terminfo_dirs = good, .msyscon = "mintty.exe"},
       "cygwin"},
      {"MSYSCON must match exactly",
       {.term = "nowhere", .terminfo_dirs = good, .msyscon = "mintty"}, std::nullopt},
      {"TERM empty", {.term = "", .terminfo_dirs = good}, std::nullopt},
      // Nothing to look for, so not even the home directory is asked for.
      {"TERM empty, no HOME", {.term = ""}, std::nullopt},
      {"TERM empty, mintty", {.term = "", .terminfo_dirs = good, .msyscon = "mintty.exe"},
       "cygwin"},
      // A malformed first find ends the search.
      {"malformed first", {.term = "colour8", .terminfo_dirs = bad_then_good}, std::nullopt},
      {"malformed first, mintty",
       {.term = "colour8", .terminfo_dirs = bad_then_good, .msyscon = "mintty.exe"}, "cygwin"},
  };
  for (const Case& c : cases) {
    // Every case either gives TERMINFO_DIRS or has an empty TERM, so the home directory is never
    // needed.
    const auto description = look_up_terminal_description(c.variables, unwanted_user_home);
    SUITE_ASSERT(description.has_value() == c.name.has_value(), c.what,
                 description ? ": found a description" : ": found none");
    if (description) {
      // The first name tells a file's description, named colour8, apart from the built-in one,
      // named cygwin.
      const std::string_view name = description->names().front();
      SUITE_CHECK(name == *c.name, c.what, ": found ", name, ", expected ", *c.name);
    }
  }
}

// Checks that the built-in description holds exactly one number and four strings, and no flags.
SUITE_TEST(the_built_in_description_is_cygwins) {
  const auto description = look_up_terminal_description(
      {.term = "nowhere", .terminfo_dirs = "/nonexistent", .msyscon = "mintty.exe"},
      unwanted_user_home);
  SUITE_ASSERT(description);
  SUITE_CHECK_EQ(description->names(), std::vector<std::string_view>{"cygwin"});
  SUITE_CHECK_EQ(description->number("colors"), 8u);
  SUITE_CHECK_EQ(description->string("sgr0"), "\x1b[0m");
  SUITE_CHECK_EQ(description->string("bold"), "\x1b[1m");
  SUITE_CHECK_EQ(description->string("setaf"), "\x1b[3%p1%dm");
  SUITE_CHECK_EQ(description->string("setab"), "\x1b[4%p1%dm");
  // Nothing else is set.
  for (const std::string_view name : capability_names(CapabilityKind::Boolean))
    SUITE_CHECK(!description->flag(name), name, " is set");
  for (const std::string_view name : capability_names(CapabilityKind::Number))
    SUITE_CHECK(description->number(name).has_value() == (name == "colors"), name, " is ",
                description->number(name));
  constexpr std::string_view kStrings[] = {"sgr0", "bold", "setaf", "setab"};
  for (const std::string_view name : capability_names(CapabilityKind::String))
    SUITE_CHECK(description->string(name).has_value() == (std::ranges::count(kStrings, name) == 1),
                name, " is ", description->string(name));
}

// Relies on the machine running the tests having a password database entry for its user.
SUITE_TEST(the_home_directory_comes_from_the_password_database) {
  const std::optional<std::string> home = password_database_home();
  SUITE_ASSERT(home);
  SUITE_CHECK(home->starts_with('/'), *home);
}

}  // namespace
}  // namespace terminfo_lookup
