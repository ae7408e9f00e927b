#pragma once
// The suite's main routine: read the command line, then show the usage
// text, list the table or run it.

#include <span>
#include <string_view>

#include "driver/suite_table.hpp"

namespace suite {

// Runs the suite for the process arguments `arguments` (the program name
// first) and returns the exit status: kSuccessStatus, or kFailureStatus
// after a run in which cases failed. Every other failure ends the process
// with kFailureStatus from within.
int suite_main(SuiteTable table, std::span<const std::string_view> arguments);

}  // namespace suite
