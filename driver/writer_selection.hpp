#pragma once
// Choosing the report writer of a listing or a run.

#include <cstddef>
#include <memory>
#include <string_view>

#include "command_line/run_options.hpp"
#include "driver/run_configuration.hpp"
#include "platform/io_error.hpp"
#include "report/report_writer.hpp"

namespace suite {

// The writer of a listing, on the colour terminal when the environment
// describes one: never with colour, and a `junit` listing is the `pretty` one.
std::unique_ptr<ReportWriter> make_listing_writer(const RunOptions& options);

// The writer of a run as `configuration` says, on the colour terminal when
// the environment describes one, with the colour that the options and
// standard output allow. `program_name` is the executable's path as it was
// started; `name_width` the length of the table's longest case name.
std::unique_ptr<ReportWriter> make_run_writer(const RunConfiguration& configuration,
                                              std::string_view program_name,
                                              std::size_t name_width);

// Creates the file at `path` and pairs `writer` with a junit writer on it,
// for the copy of a run's report that a test runner collects; fails when
// the file cannot be created. `program_name` as for make_run_writer.
IoResult<> add_junit_copy(std::unique_ptr<ReportWriter>& writer, std::string_view path,
                          std::string_view program_name);

// Whether a run's console report may use colour.
bool color_enabled(const RunOptions& options);

}  // namespace suite
