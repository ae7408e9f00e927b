#pragma once
// The variables through which outside test runners, which spread one
// executable over processes or machines, ask for a part of the run.

#include "command_line/run_options.hpp"
#include "platform/io_error.hpp"

namespace suite {

// Takes an outside test runner's variables into the options of a run: a
// TESTBRIDGE_TEST_ONLY that is not empty is one more name filter;
// TEST_TOTAL_SHARDS and TEST_SHARD_INDEX give the shard to keep (malformed
// values are fatal), and TEST_SHARD_STATUS_FILE, when set with them, is
// created, even for a shard that runs nothing; XML_OUTPUT_FILE names the file
// that receives the junit document too. Fails when the status file cannot
// be created. Called only for a run of an executable with cases, so that the
// executable without cases reads none of these variables.
IoResult<> adopt_outside_runner_variables(RunOptions& options);

}  // namespace suite
