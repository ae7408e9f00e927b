// A case of an executable declared as integration tests.

#include <suite/suite.hpp>

namespace integration {

SUITE_TEST(takes_its_time) {}

}  // namespace integration

// Named as a case of the unit tests: the test prefix of this executable
// keeps their CTest tests apart.
namespace geometry {

SUITE_TEST(adds) { SUITE_ASSERT_EQ(2 + 2, 4); }

}  // namespace geometry
