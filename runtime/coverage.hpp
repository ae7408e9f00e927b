#pragma once
// Coverage counts of processes that the framework forks. A worker starts
// with the counts of the process it was forked from; it clears them, so
// that nothing counts twice, and writes its own before it ends, since it
// ends without the exit handlers that would write them. Only programs built
// for coverage (--coverage, Clang's -fprofile-instr-generate) have
// counts; for the others these do nothing. (With GCC, the fork itself
// clears the worker's counts: see fork_worker_process in the header.)

namespace suite {

// Forgets the counts that the process inherited.
void restart_coverage_counts();

// Writes the counts of this process where its build writes them: merged
// into the .gcda files, or the LLVM profile file.
void save_coverage_counts();

}  // namespace suite
