#pragma once
// Running a case in a child process: the same executable, started again
// for that case alone, so that a failure that cannot unwind, a crash or a
// hang ends only the child.

#include <string_view>

#include "report/report_writer.hpp"
#include "suite/case_execution.hpp"
#include "suite/suite_table.hpp"

namespace suite {

// Runs `test_case` in a child process and tells how it went: exit status 0
// is a pass, 101 a failure with the message the child reports, anything
// else a failure with a message that says how the child ended.
CaseResult execute_in_child(const TestCase& test_case, const ExecutionSettings& settings);

// The child's side: runs `test_case` with this process's descriptors as its
// output, reports a failure's message to the parent, and ends the process
// with status 0 or 101.
[[noreturn]] void run_child_case(const TestCase& test_case);

}  // namespace suite
