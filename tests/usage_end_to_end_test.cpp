// The usage text as -h and --help print it.

#include <string>
#include <unistd.h>

#include <suite/suite.hpp>

#include "test_support/test_files.hpp"
#include "tests/suite_process.hpp"

namespace usage_end_to_end {
using namespace suite;
using namespace suite::testing;
namespace {

// usage.txt begins "Usage: suite "; replace(7, 5, program) swaps the five characters "suite" after
// the seven of "Usage: ", so "./suite" gives "Usage: ./suite ".
std::string expected_usage(std::string_view program) {
  std::string text = read_file(SUITE_SOURCE_DIR "/tests/expected/usage.txt");
  SUITE_CHECK(text.starts_with("Usage: suite "), "usage.txt begins otherwise:\n", text);
  return text.replace(7, 5, program);
}

// Bundled flags (-hq), the long form with one dash less (--h), and help after other options all
// print the whole text; running in a temporary directory lets the last check see that --logfile
// made no help.log.
SUITE_TEST(every_help_request_prints_the_whole_text) {
  const std::vector<std::vector<std::string>> command_lines = {
      {"-h"}, {"--help"}, {"-hq"}, {"--h"}, {"--help", "--format", "json"},
      {"--list", "--help", "--logfile", "help.log"}};
  const TemporaryDirectory directory;
  for (const auto& arguments : command_lines) {
    Invocation invocation;
    invocation.arguments = arguments;
    invocation.program_name = "suite";
    invocation.working_directory = directory.path("");
    const Outcome outcome = run(invocation);
    SUITE_CHECK(outcome.out == expected_usage("suite"), arguments, " printed:\n", outcome.out);
    SUITE_CHECK_EQ(outcome.err, "");
    SUITE_CHECK_EQ(outcome.exit_status, 0);
  }
  SUITE_CHECK_NE(access(directory.path("help.log").c_str(), F_OK), 0);
}

SUITE_TEST(names_the_program_as_it_was_started) {
  // The usage names the program exactly as argv[0] gave it, relative or absolute.
  for (const std::string& name : {std::string("./suite"), executable_path()}) {
    Invocation invocation;
    invocation.arguments = {"--help"};
    invocation.program_name = name;
    SUITE_CHECK_EQ(run(invocation).out, expected_usage(name));
  }
}

SUITE_TEST(a_failed_write_is_fatal) {
  Invocation invocation;
  invocation.arguments = {"--help"};
  // On /dev/full the write of the usage fails with ENOSPC, which must become a fatal report with
  // os error 28 and exit status 101.
  invocation.output = OutputTarget::full_device;
  const Outcome outcome = run(invocation);
  SUITE_CHECK(outcome.err.find(":\nfailed printing to stdout: No space left on device (os error "
                               "28)\nnote: ") != std::string::npos,
              "standard error:\n", outcome.err);
  SUITE_CHECK_EQ(outcome.exit_status, 101);
}

}  // namespace
}  // namespace usage_end_to_end
