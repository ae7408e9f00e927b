// A file compiled without exceptions cannot check what an expression
// throws: the _THROWS forms refuse to compile, and say why.

#include <suite/suite.hpp>

int parse(const char* text) { return text[0]; }

SUITE_TEST(throws) { SUITE_CHECK_THROWS(parse("@"), int); }
