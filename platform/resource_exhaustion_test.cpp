#include "platform/resource_exhaustion.hpp"

#include <cstdio>
#include <fcntl.h>
#include <new>
#include <regex>
#include <suite/suite.hpp>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/write_all.hpp"
#include "test_support/child_process.hpp"
#include "test_support/test_files.hpp"

namespace resource_exhaustion {
using namespace suite;
namespace {

// The sanitizers' allocators report a failed allocation themselves.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
SUITE_TEST(a_failed_allocation_is_a_fatal_error) {
  const ChildEnd end = run_in_child([] {
    report_resource_exhaustion();
    // More than the address space holds; volatile, so that the allocation
    // cannot be left out.
    volatile std::size_t impossible = std::size_t{1} << 62;
    ::operator delete(::operator new(impossible));
  });
  SUITE_CHECK(end.exit_status == 101, "exit status ", end.exit_status, ", signal ", end.signal);
  // The thread is the case's own, and the backtrace note is written once
  // per process, so neither is fixed here.
  const std::regex report(
      "\nthread '[^']+' \\([0-9]+\\) failed at platform/resource_exhaustion.cpp:[0-9]+:[0-9]+:\n"
      "memory allocation failed\n"
      "(note: run with SUITE_BACKTRACE=1 to display a backtrace\n)?");
  SUITE_CHECK(std::regex_match(end.err, report), "standard error: ", end.err);
}
#endif

// Writes eight bytes to a new file at `path` under a file-size limit of
// four, and tells on standard error how that ended.
void write_past_a_limit_of_four_bytes(const std::string& path) {
  report_resource_exhaustion();
  const rlimit limit{4, RLIM_INFINITY};
  setrlimit(RLIMIT_FSIZE, &limit);
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::size_t written = 0;
  const IoResult<> result = write_all(descriptor, "abcdefgh", &::write, written);
  std::fprintf(stderr, "%s after %zu bytes",
               result ? "no error" : result.error().detailed().c_str(), written);
}

SUITE_TEST(a_write_past_the_file_size_limit_fails_and_keeps_what_fits) {
  const TemporaryDirectory directory;
  const std::string path = directory.path("limited");
  const ChildEnd end = run_in_child([&] { write_past_a_limit_of_four_bytes(path); });
  SUITE_CHECK(end.exit_status == 0, "exit status ", end.exit_status, ", signal ", end.signal);
  SUITE_CHECK_EQ(end.err,
                 R"(Os { code: 27, kind: FileTooLarge, message: "File too large" } after 4 bytes)");
  SUITE_CHECK_EQ(read_file(path), "abcd");
}

}  // namespace
}  // namespace resource_exhaustion
