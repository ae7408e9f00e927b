// The compared closures as suite benchmarks.

#include <suite/suite.hpp>

#include "closures.hpp"

namespace compared {

SUITE_BENCH(empty, suite::Bencher& bencher) { bencher.iter([] {}); }

SUITE_BENCH(spin_a_microsecond, suite::Bencher& bencher) {
  bencher.iter([] { return spin_a_microsecond(); });
}

SUITE_BENCH(copy_a_kibibyte, suite::Bencher& bencher) {
  bencher.bytes = sizeof source;
  bencher.iter([] { return copy_a_kibibyte(); });
}

}  // namespace compared
