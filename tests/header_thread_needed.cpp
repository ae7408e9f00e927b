// A file that starts a thread without including <thread>: the header names
// std::thread only by declaration, and says what is missing.

#include <suite/suite.hpp>

SUITE_TEST(starts_a_thread) { suite::start_thread([] {}).join(); }
