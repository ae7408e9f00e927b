// The public header on its own stays cheap to compile: it must not bring in
// the standard headers that cost a file with cases most of its compile time.

#include <suite/suite.hpp>

#if defined(_GLIBCXX_STRING) || defined(_GLIBCXX_STRING_VIEW) || defined(_GLIBCXX_THREAD) || \
    defined(_GLIBCXX_OSTREAM) || defined(_GLIBCXX_OPTIONAL) || defined(_GLIBCXX_TUPLE)
#error "<suite/suite.hpp> includes a costly standard header"
#endif
