#include "runtime/coverage.hpp"

// The runtimes' own entry points, present only in programs built for
// coverage. GCC's are linked only when something names them, except the
// one that writes every count at exit, which every build for coverage has.
extern "C" {
void __gcov_reset(void) __attribute__((weak));
void __gcov_dump(void) __attribute__((weak));
void __gcov_exit(void) __attribute__((weak));
void __llvm_profile_reset_counters(void) __attribute__((weak));
int __llvm_profile_write_file(void) __attribute__((weak));
}

namespace suite {

void restart_coverage_counts() {
  if (__gcov_reset != nullptr) __gcov_reset();
  if (__llvm_profile_reset_counters != nullptr) __llvm_profile_reset_counters();
}

void save_coverage_counts() {
  if (__gcov_dump != nullptr) {
    __gcov_dump();
  } else if (__gcov_exit != nullptr) {
    __gcov_exit();
  }
  if (__llvm_profile_write_file != nullptr) (void)__llvm_profile_write_file();
}

}  // namespace suite
