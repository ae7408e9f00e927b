/*
 * Shuffles a run's cases in place with a Fisher–Yates pass, driven by a splitmix64 generator
 * started from the given seed.
 */
#include "driver/case_order.hpp"

#include <utility>

namespace suite {
namespace {

// The splitmix64 generator.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    state_ += 0x9E3779B97F4A7C15u;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_;
};

}  // namespace

void shuffle_cases(std::span<TestCase> cases, std::uint64_t seed) {
  SplitMix64 generator(seed);
  for (std::size_t i = cases.size(); i > 1; --i) {
    const std::size_t last = i - 1;
    // The pick ranges over positions 0 to last, including last itself, so a case may stay where it
    // is.
    const std::size_t other = generator.next() % i;
    std::swap(cases[last], cases[other]);
  }
}

}  // namespace suite
