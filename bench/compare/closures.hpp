// The closures that bench/compare_benchmarks measures with suite and with
// Google Benchmark: the same code, compiled the same way, for both.

#include <cstring>
#include <ctime>

namespace compared {

alignas(64) inline char source[1024];
alignas(64) inline char target[1024];

// Copies a kibibyte between two buffers that stay in the cache.
inline void* copy_a_kibibyte() { return std::memcpy(target, source, sizeof source); }

// Reads the monotonic clock until a microsecond has passed.
inline long spin_a_microsecond() {
  timespec start{};
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  long passed = 0;
  do {
    clock_gettime(CLOCK_MONOTONIC, &now);
    passed = (now.tv_sec - start.tv_sec) * 1'000'000'000L + (now.tv_nsec - start.tv_nsec);
  } while (passed < 1000);
  return passed;
}

}  // namespace compared
