#include "terminal/terminfo_lookup.hpp"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "test_support/test_files.hpp"

namespace suite {
namespace {

using Directories = std::vector<std::string>;

std::optional<std::string> no_user_home() { return std::nullopt; }
std::optional<std::string> passwd_home() { return "/from/passwd"; }
std::optional<std::string> unwanted_user_home() {
  ADD_FAILURE() << "the password database was consulted";
  return std::nullopt;
}

TEST(TerminfoLookup, SearchesTheDirectoriesTheVariablesName) {
  const std::string_view shared = "/usr/share/terminfo";
  const Directories standard = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                                "/boot/system/data/terminfo"};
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
  for (const Case& c : cases)
    EXPECT_EQ(terminfo_directories(c.variables, c.user_home), c.expected) << c.what;
}

TEST(TerminfoLookup, FindsTheFirstCandidateThatExists) {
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
  root.path("hex/64/dir/");
  ::mkdir(empty.c_str(), 0700);

  struct Case {
    std::string term;
    Directories directories;
    std::optional<std::string> expected;
  };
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
  for (const Case& c : cases)
    EXPECT_EQ(find_terminfo_file(c.term, c.directories), c.expected) << c.term;
}

TEST(TerminfoLookup, ReadsTheFileFoundOrFallsBackForMintty) {
  TemporaryDirectory root;
  const std::string good = root.path("good");
  const std::string bad = root.path("bad");
  const std::string empty = root.path("empty");
  const std::string colour8 = read_file("testdata/c/colour8");
  ASSERT_FALSE(colour8.empty());
  root.file("good/c/colour8", colour8);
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
    const auto description = look_up_terminal_description(c.variables, unwanted_user_home);
    ASSERT_EQ(description.has_value(), c.name.has_value()) << c.what;
    if (description) {
      EXPECT_EQ(description->names().front(), *c.name) << c.what;
    }
  }
}

TEST(TerminfoLookup, TheBuiltInDescriptionIsCygwins) {
  const auto description = look_up_terminal_description(
      {.term = "nowhere", .terminfo_dirs = "/nonexistent", .msyscon = "mintty.exe"},
      unwanted_user_home);
  ASSERT_TRUE(description);
  EXPECT_EQ(description->names(), std::vector<std::string_view>{"cygwin"});
  EXPECT_EQ(description->number("colors"), 8u);
  EXPECT_EQ(description->string("sgr0"), "\x1b[0m");
  EXPECT_EQ(description->string("bold"), "\x1b[1m");
  EXPECT_EQ(description->string("setaf"), "\x1b[3%p1%dm");
  EXPECT_EQ(description->string("setab"), "\x1b[4%p1%dm");
  // Nothing else is set.
  for (const std::string_view name : capability_names(CapabilityKind::Boolean))
    EXPECT_FALSE(description->flag(name)) << name;
  for (const std::string_view name : capability_names(CapabilityKind::Number))
    EXPECT_EQ(description->number(name).has_value(), name == "colors") << name;
  constexpr std::string_view kStrings[] = {"sgr0", "bold", "setaf", "setab"};
  for (const std::string_view name : capability_names(CapabilityKind::String))
    EXPECT_EQ(description->string(name).has_value(), std::ranges::count(kStrings, name) == 1)
        << name;
}

TEST(TerminfoLookup, TheHomeDirectoryComesFromThePasswordDatabase) {
  const std::optional<std::string> home = password_database_home();
  ASSERT_TRUE(home);
  EXPECT_TRUE(home->starts_with('/')) << *home;
}

}  // namespace
}  // namespace suite
