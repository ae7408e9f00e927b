// The canary: a test executable whose every case fails, each in a way of
// its own. The framework runs its own tests, so a fault that let a failing
// case pass, or lost it, could also hide the failures that would show the
// fault. The CTest test canary_fails_every_case runs the canary and judges
// the run with a script of its own (fails_every_case.cmake), not with the
// framework: each case must be reported failed, and the run must end with
// status 101.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <suite/suite.hpp>

namespace canary {
namespace {

SUITE_TEST(fails_a_check) {
  SUITE_CHECK_EQ(1 + 1, 3);
  // A failed check lets the case go on to its end.
  std::puts("went on after the check");
}

SUITE_TEST(fails_an_assertion) { SUITE_ASSERT_EQ(1 + 1, 3); }

SUITE_TEST(throws_an_exception) { throw std::runtime_error("thrown by the canary"); }

SUITE_TEST(crashes) {
  std::puts("about to crash");
  // Raised rather than caused by a write through a null pointer, which the
  // sanitizers would report on their own terms.
  std::raise(SIGSEGV);
}

SUITE_TEST(exits_with_status_0) {
  std::puts("about to exit");
  std::exit(0);
}

}  // namespace
}  // namespace canary
