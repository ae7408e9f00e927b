// A case in a static library that nothing else references: it exists only
// when the library is linked whole.

#include <suite/suite.hpp>

namespace library {

SUITE_TEST(linked_whole) {}

}  // namespace library
