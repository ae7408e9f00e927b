#pragma once
// A benchmark's measurement as the console report and the log file show it.

#include <string>

#include "report/case_result.hpp"

namespace suite {

// Appends "{median} ns/iter (+/- {deviation})", then " = {n} MB/s" when the
// throughput is known; the median is right-aligned in 11 characters so that
// successive lines line up, and both numbers have "," between thousands.
void append_bench_text(std::string& out, const BenchSummary& bench);

}  // namespace suite
