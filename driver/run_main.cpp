// The entry of every executable that runs cases: prepares the process,
// takes the arguments as text and the registered cases as the table, and
// hands both to the suite's main routine.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <span>
#include <string>
#include <suite/suite.hpp>
#include <vector>

#include "platform/fatal_error.hpp"
#include "platform/resource_exhaustion.hpp"
#include "platform/standard_output.hpp"
#include "platform/utf8.hpp"
#include "driver/case_registry.hpp"
#include "driver/suite_main.hpp"

namespace suite {
namespace {

// A closed standard descriptor is opened on the null device, so that the
// writes to it succeed and go nowhere instead of landing in whatever file a
// later open would give that number.
void open_closed_standard_descriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    if (open("/dev/null", O_RDWR) != descriptor) std::abort();
  }
}

std::vector<std::string_view> arguments_as_text(std::span<char* const> arguments) {
  std::vector<std::string_view> texts;
  texts.reserve(arguments.size());
  for (const char* argument : arguments) {
    const std::string_view text(argument);
    if (!is_valid_utf8(text)) {
      std::string message = "could not convert argument to text: ";
      append_quoted(message, text);
      fatal_error(message);
    }
    texts.push_back(text);
  }
  return texts;
}

}  // namespace

int run_main(int argc, char** argv) {
  open_closed_standard_descriptors();
  // A reader that went away is then an error of the write, not a signal
  // that kills the process.
  std::signal(SIGPIPE, SIG_IGN);
  report_resource_exhaustion();
  const std::vector<std::string_view> arguments =
      arguments_as_text(std::span(argv, static_cast<std::size_t>(argc)));
  const std::span<const detail::CaseDefinition* const> definitions = registered_definitions();
  // What static initialisers printed goes out before the report, and once:
  // worker processes start with what the run's process has buffered.
  if (!definitions.empty()) std::fflush(nullptr);
  const CaseTable table(definitions);
  const int status = suite_main(table.cases(), arguments);
  // Nobody is left to tell of a failure to write what remains.
  (void)standard_output().flush();
  return status;
}

}  // namespace suite
