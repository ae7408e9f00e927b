#pragma once
// The log file's line for one finished case.

#include <string>

#include "report/case_result.hpp"

namespace suite {

// "{status} {name}", without a line end: the status is "ok", "failed" (with
// ": {message}" when the failure has a message of its own), "failed (time
// limit exceeded)", "ignored" (with ": {reason}" when there is one), or a
// measured benchmark's figures. Invalid UTF-8 in the message or reason
// shows as U+FFFD.
std::string log_line(const CaseResult& result);

}  // namespace suite
