// A case of an executable declared as integration tests.

#include <suite/suite.hpp>

namespace integration {

SUITE_TEST(takes_its_time) {}

}  // namespace integration
