#pragma once
// The log file's line for a finished case.

#include <string>

#include "report/report_writer.hpp"

namespace suite {

// "{status} {name}" for `result`, without the line end.
std::string log_line(const CaseResult& result);

}  // namespace suite
