/*
 * Checks the sticky error of ReportOutput on two targets that fail: a colour terminal whose colour
 * sequence cannot be made, and a file on a device that refuses writes. The terminal test checks
 * that only text written before the failure reaches standard output, and both tests check that
 * status() holds the first error.
 */
#include "report/report_output.hpp"

#include <suite/suite.hpp>

#include "terminal/terminal_description.hpp"
#include "test_support/standard_output_capture.hpp"

namespace report_output {
using namespace suite;
namespace {

// A colour terminal whose colour sequence cannot be made ("%z" is no
// operation), so that its first coloured piece fails before any byte.
ReportOutput terminal_without_colours() {
  const NamedNumber numbers[] = {{"colors", 8}};
  const NamedString strings[] = {{"setaf", "\x1b[3%zm"}, {"setab", "x"}, {"sgr0", "R"}};
  return ReportOutput::terminal(ColorTerminal(describe_terminal("broken", numbers, strings)));
}

SUITE_TEST(keeps_the_first_error_and_drops_every_later_write) {
  ReportOutput output = terminal_without_colours();
  const std::string written = standard_output_of([&] {
    output.write_and_flush("before\n");
    // This coloured write fails before any byte goes out, so every call after it writes nothing.
    output.write_colored_and_flush("ok", 2);
    output.write("after\n");
    output.write_and_flush("after\n");
    output.write_colored_and_flush("ok", 2);
    output.flush();
  });
  SUITE_CHECK_EQ(written, "before\n");
  const IoResult<> status = output.status();
  SUITE_ASSERT(!status);
  SUITE_CHECK_EQ(status.error().detailed(),
                 R"(Custom { kind: InvalidData, error: "unrecognized format option z" })");
}

SUITE_TEST(a_file_that_refuses_its_first_write_keeps_that_error) {
  // /dev/full opens normally but fails each write with a full-device error, so the first write
  // sets the status.
  auto file = OutputFile::create("/dev/full");
  SUITE_ASSERT(file.has_value(), "/dev/full cannot be opened");
  ReportOutput output = ReportOutput::file(*std::move(file));
  SUITE_CHECK(output.status().has_value());
  output.write("<testsuites>");
  output.write("\n");
  const IoResult<> status = output.status();
  SUITE_ASSERT(!status);
  SUITE_CHECK_EQ(status.error().kind(), ErrorKind::StorageFull);
}

}  // namespace
}  // namespace report_output
