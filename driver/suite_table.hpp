#pragma once
// The table of test cases compiled into the executable.

#include <span>

#include "report/test_case.hpp"

namespace suite {

// An ordered, read-only table of cases.
using SuiteTable = std::span<const TestCase>;

}  // namespace suite
