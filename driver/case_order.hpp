#pragma once
// The shuffled order of a run's cases.

#include <cstdint>
#include <span>

#include "report/test_case.hpp"

namespace suite {

// Shuffles `cases` in place by `seed`: for i from the last position down to
// 1, swaps positions i and next() mod (i + 1), where next() is splitmix64
// started at the seed. A seed gives the same order on every machine.
void shuffle_cases(std::span<TestCase> cases, std::uint64_t seed);

}  // namespace suite
