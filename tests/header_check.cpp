// Everything a test file may write with the public headers, compiled on
// their own by each compiler and standard that they support.

#include <ostream>
#include <string>
#include <suite/suite.hpp>
#include <suite/thread.hpp>
#include <type_traits>
#include <vector>

namespace header_check {

// A value whose operator& is no way to its address.
struct HidesItsAddress {
  int value;
  bool operator==(const HidesItsAddress&) const = default;
  void operator&() const = delete;
  // Shown through its stream operator when a comparison fails.
  friend std::ostream& operator<<(std::ostream& stream, const HidesItsAddress& shown) {
    return stream << shown.value;
  }
};

SUITE_TEST(asserts) {
  SUITE_ASSERT(1 + 1 == 2);
  SUITE_ASSERT(true, "with a message");
  SUITE_ASSERT_EQ(std::vector<int>{1}, std::vector<int>{1});
  SUITE_ASSERT_NE(std::string("a"), "b");
  SUITE_ASSERT_EQ(std::size_t{2}, 2);
  SUITE_ASSERT_EQ(HidesItsAddress{1}, HidesItsAddress{1});
}

SUITE_TEST(starts_a_thread, SUITE_MUST_FAIL("in the thread")) {
  suite::start_thread([](int value) { SUITE_ASSERT(value == 0, "in the thread"); }, 1).join();
}

SUITE_TEST(ignored, SUITE_IGNORE, SUITE_MUST_FAIL) { suite::fatal("never runs"); }

SUITE_TEST(ignored_with_reason, SUITE_IGNORE("a reason")) {}

// Only the framework makes a Bencher, and a body does not copy it.
static_assert(!std::is_constructible_v<suite::Bencher, void*>);
static_assert(!std::is_copy_constructible_v<suite::Bencher>);

SUITE_BENCH(measures, suite::Bencher& bencher) {
  bencher.bytes = 64;
  bencher.iter([] { return suite::black_box(2) * 2; });
  bencher.iter([] {});
}

}  // namespace header_check
