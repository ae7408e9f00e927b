// The status word's colour as a user of the executable sees it: which
// terminal descriptions are found, when colour applies, and what a
// description that cannot be used does.

#include <sys/stat.h>
#include <unistd.h>

#include <suite/suite.hpp>

#include "test_support/test_files.hpp"
#include "tests/suite_process.hpp"

namespace color_end_to_end {
using namespace suite;
using namespace suite::testing;
namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

// The compiled fixtures of terminal/testdata/colours.src.
const std::string kFixtures = SUITE_SOURCE_DIR "/terminal/testdata";

// The executable these tests run reports no cases, so every expected report is this header, the
// status word and the zero counts.
const std::string kHeader = "\nrunning 0 tests\n\ntest result: ";
const std::string kCounts =
    ". 0 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in 0.00s\n\n";

// The run report with the status word written as `word`.
std::string run_report(const std::string& word) { return kHeader + word + kCounts; }

// The report with no escape sequence at all, expected wherever colour does not apply.
const std::string kPlain = run_report("ok");
// colour8's setaf with 2, then its sgr0, delay request included.
const std::string kColour8 = run_report("\x1b[32mok\x1b[0m$<2>");

// TERMINFO points at the fixtures directory, so TERM names one of its compiled descriptions, or
// one it lacks.
Environment fixture_terminal(const std::string& term) {
  return {{"TERM", term}, {"TERMINFO", kFixtures}};
}

// No -Zunstable-options is added here; SUITE_BOOTSTRAP=1 is appended after the given environment.
Outcome run_with(std::vector<std::string> arguments, Environment environment,
                 OutputTarget output = OutputTarget::pipe) {
  Invocation invocation;
  invocation.arguments = std::move(arguments);
  invocation.environment = std::move(environment);
  invocation.environment.emplace_back("SUITE_BOOTSTRAP", "1");
  invocation.output = output;
  return run(invocation);
}

SUITE_TEST(colours_the_status_word_where_colour_applies) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    Environment environment;
    OutputTarget output;
    std::string out;
  };
  // Forced colour applies into a pipe and in terse output; auto colours only on a terminal, and
  // not with --no-capture or SUITE_NOCAPTURE. Each description gives its own sequences: colour256
  // other codes, monochrome only a reset. With MSYSCON set to mintty and no description, a
  // sequence without a delay request is used, unless TERM is unset. TERMINFO_DIRS is searched past
  // a directory that does not exist; a description found nowhere leaves the plain report.
  const Case cases[] = {
      {"always, into a pipe", {"--color", "always"}, fixture_terminal("colour8"),
       OutputTarget::pipe, kColour8},
      {"always, terse", {"--color", "always", "-q"}, fixture_terminal("colour8"),
       OutputTarget::pipe, kColour8},
      {"auto on a terminal", {}, fixture_terminal("colour8"), OutputTarget::terminal, kColour8},
      {"32-bit numbers", {"--color", "always"}, fixture_terminal("colour256"),
       OutputTarget::pipe, run_report("\x1b[38;5;2mok\x1b(B\x1b[m")},
      {"no colours: only the reset", {"--color", "always"}, fixture_terminal("monochrome"),
       OutputTarget::pipe, run_report("ok\x1b[m")},
      {"mintty without a description", {"--color", "always"},
       {{"TERM", "no-such-terminal"}, {"TERMINFO_DIRS", kFixtures}, {"MSYSCON", "mintty.exe"}},
       OutputTarget::pipe, run_report("\x1b[32mok\x1b[0m")},
      {"TERMINFO_DIRS instead of TERMINFO", {"--color", "always"},
       {{"TERM", "colour8"}, {"TERMINFO_DIRS", "/nonexistent:" + kFixtures}},
       OutputTarget::pipe, kColour8},
      {"auto into a pipe", {}, fixture_terminal("colour8"), OutputTarget::pipe, kPlain},
      {"auto with --no-capture", {"--no-capture"}, fixture_terminal("colour8"),
       OutputTarget::terminal, kPlain},
      {"auto with the no-capture variable", {}, [] {
         // Built in a lambda so that this row can add SUITE_NOCAPTURE to the colour8 environment.
         Environment environment = fixture_terminal("colour8");
         environment.emplace_back("SUITE_NOCAPTURE", "1");
         return environment;
       }(),
       OutputTarget::terminal, kPlain},
      {"never", {"--color", "never"}, fixture_terminal("colour8"), OutputTarget::terminal,
       kPlain},
      {"TERM unset", {"--color", "always"},
       {{"TERMINFO", kFixtures}, {"MSYSCON", "mintty.exe"}}, OutputTarget::terminal, kPlain},
      {"no description", {"--color", "always"}, fixture_terminal("no-such-terminal"),
       OutputTarget::terminal, kPlain},
  };
  // Every row must exit 0 with nothing on standard error: colour, applied or not, never fails
  // these runs.
  for (const Case& c : cases) {
    const Outcome outcome = run_with(c.arguments, c.environment, c.output);
    SUITE_CHECK(outcome.out == c.out, c.what, ": the report\n", outcome.out);
    SUITE_CHECK(outcome.err.empty(), c.what, ": standard error\n", outcome.err);
    SUITE_CHECK(outcome.exit_status == 0, c.what, ": exit status ", outcome.exit_status);
  }
}

SUITE_TEST(colour_goes_into_a_file_too) {
  const TemporaryDirectory directory;
  const std::string path = directory.path("colour.out");
  Invocation invocation;
  invocation.arguments = {"--color", "always"};
  invocation.environment = fixture_terminal("colour8");
  // A regular file is coloured under --color always, just as a pipe is.
  invocation.output = OutputTarget::file;
  invocation.output_path = path;
  const Outcome outcome = run(invocation);
  SUITE_CHECK_EQ(outcome.exit_status, 0);
  // with_zero_elapsed_time sets the finish time to 0.00s, as kColour8 expects.
  SUITE_CHECK_EQ(with_zero_elapsed_time(read_file(path)), kColour8);
}

SUITE_TEST(a_malformed_first_description_leaves_the_plain_report) {
  // The good description is the base of each malformed copy, so it must be non-empty for the
  // variants to mean anything.
  const std::string colour8 = read_file(kFixtures + "/c/colour8");
  SUITE_ASSERT(!colour8.empty());
  // Cut short by one byte, the first 12 bytes alone, bytes 2 and 3 set to zero, and the first two
  // bytes replaced.
  const std::string malformed[] = {
      colour8.substr(0, colour8.size() - 1),  // the string table cut short
      colour8.substr(0, 12),                  // the header only
      std::string(colour8).replace(2, 2, std::string(2, '\0')),  // an empty names section
      std::string(colour8).replace(0, 2, "\x1b\x01"),  // another magic number
  };
  for (const std::string& bytes : malformed) {
    // A terminfo directory holding `bytes` as the description of colour8.
    const TemporaryDirectory directory;
    directory.file("c/colour8", bytes);
    // The good description further along the search is not tried.
    const Outcome outcome =
        run_with({"--color", "always"},
                 {{"TERM", "colour8"}, {"TERMINFO_DIRS", directory.path("") + ":" + kFixtures}});
    SUITE_CHECK(outcome.out == kPlain, "a description of ", bytes.size(), " bytes: the report\n",
                outcome.out);
    SUITE_CHECK_EQ(outcome.err, "");
    SUITE_CHECK_EQ(outcome.exit_status, 0);
  }
}

SUITE_TEST(a_description_followed_by_any_amount_of_bytes_colours_as_itself) {
  const TemporaryDirectory directory;
  // directory.file returns the copy's path, which truncate then extends below.
  const std::string padded =
      directory.file("c/colour8", read_file(kFixtures + "/c/colour8"));
  const Environment environment = {{"TERM", "colour8"}, {"TERMINFO", directory.path("")}};
  const Outcome unpadded = run_with({"--color", "always"}, environment);
  // The unpadded run is both the expected report and the memory baseline; ASSERT ends the test if
  // it differs.
  SUITE_ASSERT_EQ(unpadded.out, kColour8);
  // Zeros past 4 MiB, and a sparse file of 4 GiB that holds no real data.
  for (const off_t size : {off_t{4 << 20} + 1, off_t{4} << 30}) {
    // Extending with truncate adds zero bytes without writing them, so the file stays sparse.
    SUITE_ASSERT(::truncate(padded.c_str(), size) == 0, "truncating to ", size, " bytes");
    const Outcome outcome = run_with({"--color", "always"}, environment);
    SUITE_CHECK(outcome.out == kColour8, "padded to ", size, " bytes: the report\n", outcome.out);
    SUITE_CHECK(outcome.err.empty(), "padded to ", size, " bytes: standard error\n", outcome.err);
    SUITE_CHECK(outcome.exit_status == 0, "padded to ", size, " bytes: exit status ",
                outcome.exit_status);
    // Only the description is read, so memory does not grow with the file:
    // reading the first padding whole would add 4 MiB, while runs differ by
    // up to half a MiB under the sanitizers.
    SUITE_CHECK(outcome.peak_resident_kib < unpadded.peak_resident_kib + 2048, "padded to ", size,
                " bytes: ", outcome.peak_resident_kib, " KiB resident against ",
                unpadded.peak_resident_kib, " KiB");
  }
}

SUITE_TEST(a_capability_that_cannot_be_expanded_ends_the_run) {
  for (const std::string format : {"pretty", "terse"}) {
    // With broken-setaf, the colour of the status word cannot be expanded in either format.
    const Outcome outcome =
        run_with({"--color", "always", "--format", format}, fixture_terminal("broken-setaf"));
    // The status word is not written when its colour fails.
    SUITE_CHECK(outcome.out == kHeader, format, ": the report\n", outcome.out);
    // The error goes to standard error and the run exits 101, the header alone having been
    // written.
    SUITE_CHECK_EQ(outcome.err,
                   "error: io error when listing tests: Custom { kind: InvalidData, error: "
                   "\"stack is empty\" }\n");
    SUITE_CHECK_EQ(outcome.exit_status, 101);
  }
  // Without colour the broken capability is never expanded.
  const Outcome plain = run_with({"--color", "never"}, fixture_terminal("broken-setaf"));
  SUITE_CHECK_EQ(plain.out, kPlain);
  SUITE_CHECK_EQ(plain.exit_status, 0);
}

SUITE_TEST(listings_and_machine_reports_never_colour) {
  const std::vector<std::string> command_lines[] = {
      {"--list"},
      {"--list", "-q"},
      {"-Zunstable-options", "--format", "json"},
      {"-Zunstable-options", "--format", "json", "--list"},
      {"-Zunstable-options", "--format", "junit"},
      {"-Zunstable-options", "--format", "junit", "--list"},
  };
  // Both targets, each command line with --color always added, and both descriptions, including
  // broken-setaf, which would end a coloured run.
  for (const OutputTarget output : {OutputTarget::pipe, OutputTarget::terminal})
    for (std::vector<std::string> arguments : command_lines) {
      arguments.insert(arguments.end(), {"--color", "always"});
      for (const std::string term : {"colour8", "broken-setaf"}) {
        const Outcome outcome = run_with(arguments, fixture_terminal(term), output);
        SUITE_CHECK(outcome.out.find('\x1b') == std::string::npos, arguments, " for ", term,
                    " coloured:\n", outcome.out);
        // arguments[1] is "-q" only for --list -q, the one run whose output must be empty; for
        // {"--list"} it is the added "--color", so that run must write something, with no escape
        // byte.
        SUITE_CHECK(outcome.out.empty() == (arguments[1] == "-q"), arguments, " for ", term,
                    " wrote:\n", outcome.out);
        SUITE_CHECK_EQ(outcome.err, "");
        SUITE_CHECK_EQ(outcome.exit_status, 0);
      }
    }
}

}  // namespace
}  // namespace color_end_to_end
