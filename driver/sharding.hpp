#pragma once
// Splitting a run's cases into the shards that a test runner spreads over
// processes or machines.

#include <vector>

#include "command_line/run_options.hpp"
#include "report/test_case.hpp"

namespace suite {

// Keeps the cases of `cases` whose position modulo the shard's total is the
// shard's index, in their order. Every case thus falls in exactly one of the
// total's shards, and the shards differ in size by one case at most.
void keep_shard(std::vector<TestCase>& cases, Shard shard);

}  // namespace suite
