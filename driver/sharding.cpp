#include "driver/sharding.hpp"

namespace suite {

void keep_shard(std::vector<TestCase>& cases, Shard shard) {
  std::size_t kept = 0;
  // Stepping by the total stops before it could run past the end's range.
  for (std::uint64_t position = shard.index; position < cases.size();) {
    cases[kept++] = cases[position];
    if (cases.size() - position <= shard.total) break;
    position += shard.total;
  }
  cases.resize(kept);
}

}  // namespace suite
